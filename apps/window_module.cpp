// The window's module: the pages in an SDL2 window, loaded by shortcut-wizard only when it opens
// the window. It carries its own copy of the wizard, so whatever the window sets up (the notice
// of a wait for the lock, the signal handlers) is set up here.
#include <csignal>
#include <iostream>
#include <string>

#include "platform/files/signals_after_commit.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/sdl_host.h"
#include "window_entry.h"
#include "wizard/error_line.h"
#include "wizard/list_access.h"
#include "wizard/startup.h"

namespace {

// Ctrl+C and SIGTERM end a run as "Cancel" does; once the window is gone, the process ends by the
// same signal, so that a shell sees 130 or 143 and a loop around the program stops.
int EndBySignal(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
  return 128 + signal_number;  // only if the signal is blocked
}

}  // namespace

// The pages in the window, after a look at the list: no page is shown for a list that "Finish"
// could not add to. An exception that escapes ends the process here, as it would have in main.
int shortcut_wizard_window(const char* program) noexcept {
  wizard::SayWhenWaitingForTheLock(program);
  if (const int error = wizard::CheckListBeforePages()) {
    const std::string line = wizard::ListCheckLine(program, wizard::ListPath(), error);
    std::cerr << line << '\n';
    platform::sdl::ShowErrorBox("Shortcut Wizard: no list to add to", wizard::ForAMessageBox(line));
    return error;
  }
  // The process ends with the run: once the record is in, no signal turns its 0 into 130 or 143.
  wizard::NoSignalEndsTheProgramOnceTheRecordIsIn();
  int status = 0;
  int ending_signal = 0;
  {
    platform::sdl::SdlHost host;
    status = wizard::RunWizard(host);
    // Ctrl+C or SIGTERM, whether the host ended the run by it or the run had ended already.
    ending_signal =
        host.EndingSignal() != 0 ? host.EndingSignal() : platform::SignalThatEndsTheRun();
    // Without a display the host has said why already; the error's number is no list's. A record
    // kept out by the signal is no error of the list's either: the signal ends the program.
    if (!host.DisplayMissing() && !platform::ACommitWasRefused()) {
      status = wizard::WithListErrorLine(program, status);
    }
  }
  if (platform::CommittedWithSignalsHeld()) {
    wizard::SayWhenASignalCameAfterTheRecord(program, ending_signal);
    return status;
  }
  return ending_signal != 0 ? EndBySignal(ending_signal) : status;
}
