// The window's module: the pages in an SDL2 window, loaded by shortcut-wizard only when it opens
// the window. It carries its own copy of the wizard, so whatever the window sets up (the notice
// of a wait for the lock, the signal handlers) is set up here.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/error_numbers.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/sdl_host.h"
#include "window_entry.h"
#include "wizard/error_line.h"
#include "wizard/list_folder.h"
#include "wizard/startup.h"

namespace {

constexpr const char* kBoxTitle = "Shortcut Wizard: no list to add to";

// Ctrl+C and SIGTERM end a run as "Cancel" does; once the window is gone, the process ends by the
// same signal, so that a shell sees 130 or 143 and a loop around the program stops.
int EndBySignal(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
  return 128 + signal_number;  // only if the signal is blocked
}

// Says `line` on stderr and in a message box before any page, and returns `status` once the box
// is closed; a signal that closes the box ends the program by that signal, as on the pages.
int TellBeforeThePages(const std::string& line, int status) {
  std::cerr << line << std::endl;
  const platform::sdl::BoxEnd box =
      platform::sdl::ShowErrorBox(kBoxTitle, wizard::ForAMessageBox(line));
  return box.signal != 0 ? EndBySignal(box.signal) : status;
}

// No folder given, no list in the current folder, none remembered: the person has to say where
// the list is.
int NoListFound(const char* program, const wizard::ListChoice& choice) {
  std::string line = std::string(program) + ": no desktop list in " + wizard::CurrentFolder() +
                     " (the current folder), and ";
  line += choice.remembered_error.empty() ? "no folder is remembered"
                                          : "no folder is remembered: " + choice.remembered_error;
  line +=
      "; start the wizard in the folder of the desktop list, give that folder with -C DIR, "
      "or remember it with \"shortcut-wizard where --remember -C DIR\"";
  return TellBeforeThePages(line, platform::kFileNotFound);
}

}  // namespace

// The pages in the window, after the choice of the list and a look at it: no page is shown for a
// list that "Finish" could not add to. An exception that escapes ends the process here, as it
// would have in main.
int shortcut_wizard_window(const char* program, int folder_given) noexcept {
  wizard::SayWhenWaitingForTheLock(program);
  const wizard::ListChoice choice = wizard::ChooseListFolder(folder_given != 0);
  if (choice.origin == wizard::ListOrigin::kNone) {
    return NoListFound(program, choice);
  }
  // Only a remembered folder is said: the other two are where the person started the program.
  const std::string origin =
      choice.origin == wizard::ListOrigin::kRemembered ? wizard::OriginWords(choice) : "";
  const wizard::FolderCheck check = wizard::CheckListFolder(choice.folder, origin);
  if (check.status != 0) {
    return TellBeforeThePages(wizard::BeforeThePagesLine(program, check.words, check.status),
                              check.status);
  }
  if (::chdir(choice.folder.c_str()) != 0) {
    return TellBeforeThePages(
        std::string(program) + ": " + choice.folder + " (" + origin + "): " + std::strerror(errno),
        platform::kFileNotFound);
  }
  int status = 0;
  int ending_signal = 0;
  {
    platform::sdl::SdlHost host;
    status = wizard::RunWizard(host);
    // Without a display the host has said why already; the error's number is no list's.
    status = host.DisplayMissing() ? status : wizard::WithListErrorLine(program, status);
    ending_signal = host.EndingSignal();
  }
  return ending_signal != 0 ? EndBySignal(ending_signal) : status;
}
