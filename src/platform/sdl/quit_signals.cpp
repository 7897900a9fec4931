#include "platform/sdl/quit_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::sdl {
namespace {

volatile std::sig_atomic_t quit_requested = 0;
int wake_pipe[2] = {-1, -1};

constexpr char kSignalled = 's';
constexpr char kStop = 'x';

void OnQuitSignal(int) {
  const int saved_errno = errno;
  quit_requested = 1;
  const char byte = kSignalled;
  // Async-signal-safe; a full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t written = ::write(wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

void QuitSignals::Watch() {
  for (;;) {
    char byte = 0;
    const ssize_t got = ::read(wake_pipe[0], &byte, 1);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0 || byte == kStop) {
      return;
    }
    // SDL_PushEvent may be called from any thread and wakes a thread in SDL_WaitEventTimeout.
    const std::lock_guard lock(events_mutex_);
    if (events_ready_) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }
}

void QuitSignals::SetEventsReady(bool ready) {
  const std::lock_guard lock(events_mutex_);
  events_ready_ = ready;
}

QuitSignals::QuitSignals() {
  quit_requested = 0;
  if (::pipe2(wake_pipe, O_CLOEXEC) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  struct sigaction action {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // reads and writes under way go on as if nothing happened
  ::sigaction(SIGINT, &action, &old_interrupt_);
  ::sigaction(SIGTERM, &action, &old_terminate_);
  if (wake_pipe[0] >= 0) {
    watcher_ = std::thread([this] { Watch(); });
  }
}

QuitSignals::~QuitSignals() {
  ::sigaction(SIGINT, &old_interrupt_, nullptr);
  ::sigaction(SIGTERM, &old_terminate_, nullptr);
  if (watcher_.joinable()) {
    const char byte = kStop;
    [[maybe_unused]] const ssize_t written = ::write(wake_pipe[1], &byte, 1);
    watcher_.join();
  }
  if (wake_pipe[0] >= 0) {
    ::close(wake_pipe[0]);
    ::close(wake_pipe[1]);
    wake_pipe[0] = wake_pipe[1] = -1;
  }
}

bool QuitSignals::Requested() {
  return quit_requested != 0;
}

}  // namespace platform::sdl
