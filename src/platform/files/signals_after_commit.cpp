#include "platform/files/signals_after_commit.h"

#include <signal.h>

namespace platform {
namespace {

bool keep_held = false;
bool committed_held = false;
volatile std::sig_atomic_t end_the_run = 0;
bool refused = false;

}  // namespace

void KeepSignalsHeldAfterACommit() {
  keep_held = true;
}

bool SignalsStayHeldAfterACommit() {
  return keep_held;
}

void NoteACommitWithSignalsHeld() {
  committed_held = true;
}

bool CommittedWithSignalsHeld() {
  return committed_held;
}

bool EndsByDefault(int number) {
  switch (number) {
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      return false;
    default:
      return true;
  }
}

int SignalWaitingSinceTheCommit() {
  sigset_t pending;
  if (!committed_held || sigpending(&pending) != 0) {
    return 0;
  }
  for (int number = 1; number < NSIG; ++number) {
    if (sigismember(&pending, number) == 1 && EndsByDefault(number)) {
      return number;
    }
  }
  return 0;
}

void SignalToEndTheRun(int number) {
  end_the_run = number;
}

void ForgetSignalToEndTheRun() {
  end_the_run = 0;
  refused = false;
}

int SignalThatEndsTheRun() {
  return end_the_run;
}

bool RefuseACommitForTheEndingSignal() {
  refused = refused || end_the_run != 0;
  return end_the_run != 0;
}

bool ACommitWasRefused() {
  return refused;
}

}  // namespace platform
