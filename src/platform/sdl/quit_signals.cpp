#include "platform/sdl/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/signals_after_commit.h"

namespace platform::sdl {
namespace {

volatile std::sig_atomic_t quit_signal = 0;  // the signal's number
int wake_pipe[2] = {-1, -1};

void OnQuitSignal(int signal_number) {
  const int saved_errno = errno;
  quit_signal = signal_number;
  SignalToEndTheRun(signal_number);  // a record not yet in stays out: the signal wins
  const char byte = 's';
  // Async-signal-safe; a full pipe is readable already.
  [[maybe_unused]] const ssize_t written = ::write(wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

QuitSignals::QuitSignals() {
  quit_signal = 0;
  ForgetSignalToEndTheRun();
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  struct sigaction action {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // reads and writes under way go on as if nothing happened
  ::sigaction(SIGINT, &action, &old_interrupt_);
  ::sigaction(SIGTERM, &action, &old_terminate_);
}

QuitSignals::~QuitSignals() {
  SignalToEndTheRun(0);  // the watch is over: a later run in this process writes again
  ::sigaction(SIGINT, &old_interrupt_, nullptr);
  ::sigaction(SIGTERM, &old_terminate_, nullptr);
  if (wake_pipe[0] >= 0) {
    ::close(wake_pipe[0]);
    ::close(wake_pipe[1]);
    wake_pipe[0] = wake_pipe[1] = -1;
  }
}

bool QuitSignals::Requested() {
  return quit_signal != 0;
}

int QuitSignals::Received() {
  return quit_signal;
}

int QuitSignals::WakeFd() const {
  return wake_pipe[0];
}

}  // namespace platform::sdl
