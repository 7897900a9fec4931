#include "platform/sdl/message_box.h"

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform::sdl {
namespace {

bool ShowHere(const std::string& title, const std::string& message) {
  // SDL shows it without SDL_Init, and without a window of the program's for a parent.
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) ==
         0;
}

bool Ignored(int signal_number) {
  struct sigaction current {};
  return ::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

BoxEnd ShowErrorBox(const std::string& title, const std::string& message) {
  // The signals wait, blocked, until the box's process can be ended with them in hand: a handler
  // could run before the child's id is known.
  sigset_t waited, old_mask;
  sigemptyset(&waited);
  sigaddset(&waited, SIGCHLD);
  for (const int quit : {SIGINT, SIGTERM}) {
    if (!Ignored(quit)) {
      sigaddset(&waited, quit);
    }
  }
  sigprocmask(SIG_BLOCK, &waited, &old_mask);
  const pid_t child = ::fork();
  if (child == 0) {
    // Its own group, out of the terminal's reach: only the program ends it, and with it every
    // process that the toolkit starts for the box.
    ::setpgid(0, 0);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    ::_exit(ShowHere(title, message) ? 0 : 1);
  }
  if (child < 0) {
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    return BoxEnd{ShowHere(title, message), 0};
  }
  // Set here too, so that the group exists before the first signal is sent to it.
  ::setpgid(child, child);
  BoxEnd end;
  int status = 0;
  for (;;) {
    const int got = ::sigwaitinfo(&waited, nullptr);
    if (got == SIGCHLD) {
      const pid_t done = ::waitpid(child, &status, WNOHANG);
      if (done == child || (done < 0 && errno == ECHILD)) {
        break;
      }
    } else if (got == SIGINT || got == SIGTERM) {
      end.signal = got;
      ::kill(-child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
  }
  // A SIGCHLD of the ended child may still be pending: taken, so that it reaches no handler.
  const timespec now{0, 0};
  sigset_t child_signal;
  sigemptyset(&child_signal);
  sigaddset(&child_signal, SIGCHLD);
  while (::sigtimedwait(&child_signal, nullptr, &now) == SIGCHLD) {
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  end.shown = end.signal != 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return end;
}

}  // namespace platform::sdl
