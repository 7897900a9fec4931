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
#include "platform/files/signals_after_commit.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/sdl_host.h"
#include "window_entry.h"
#include "wizard/error_line.h"
#include "wizard/list_folder.h"
#include "wizard/list_page.h"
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

// Remembers the folder the list page chose; a folder that cannot be remembered is said, and the
// pages go on in it all the same.
void Remember(const char* program, const std::string& folder) {
  std::string error;
  if (wizard::RememberListFolder(folder, error) != 0) {
    std::cerr << program << ": cannot remember the list's folder: " << error << std::endl;
  }
}

// The pages in the window; the list page first when `offer` is given. Returns the exit status,
// or ends the process by the signal that cancelled the run. `origin` says where the list's folder
// came from in an error line.
int RunPages(const char* program, const wizard::ListPageOffer* offer, const std::string& origin) {
  // The process ends with the run: once the record is in, no signal turns its 0 into 130 or 143.
  wizard::NoSignalEndsTheProgramOnceTheRecordIsIn();
  int status = 0;
  int ending_signal = 0;
  {
    platform::sdl::SdlHost host;
    if (offer == nullptr) {
      status = wizard::RunWizard(host);
    } else {
      status = wizard::RunProgram(host, platform::PosixFileSystem(), [&](platform::Machine& m) {
        wizard::ListPageSequence(m, *offer, [&](const std::string& folder) {
          wizard::ListFolderVerdict verdict = wizard::CheckFolderForThePage(folder);
          if (verdict.status == 0) {
            Remember(program, folder);
          }
          return verdict;
        });
      });
    }
    // Ctrl+C or SIGTERM, whether the host ended the run by it or the run had ended already.
    ending_signal =
        host.EndingSignal() != 0 ? host.EndingSignal() : platform::SignalThatEndsTheRun();
    // Without a display the host has said why already; the error's number is no list's. A record
    // kept out by the signal is no error of the list's either: the signal ends the program.
    if (!host.DisplayMissing() && !platform::ACommitWasRefused()) {
      status = wizard::WithListErrorLine(program, status, origin);
    }
  }
  if (platform::CommittedWithSignalsHeld()) {
    wizard::SayWhenASignalCameAfterTheRecord(program, ending_signal);
    return status;
  }
  return ending_signal != 0 ? EndBySignal(ending_signal) : status;
}

// The list page first: the search runs before the window opens, since the page offers what it
// found.
int RunListPageFirst(const char* program, const std::string& error) {
  const wizard::ListPageOffer offer{wizard::FoldersWithListsHere(), error};
  return RunPages(program, &offer, "");
}

}  // namespace

// The pages in the window, after the choice of the list and a look at it: no page is shown for a
// list that "Finish" could not add to. An exception that escapes ends the process here, as it
// would have in main.
int shortcut_wizard_window(const char* program, int folder_given, int choose_list) noexcept {
  wizard::SayWhenWaitingForTheLock(program);
  const wizard::ListChoice choice = wizard::ChooseListFolder(folder_given != 0);
  if (choose_list != 0 || choice.origin == wizard::ListOrigin::kNone) {
    return RunListPageFirst(program, choice.remembered_error);
  }
  // Only a remembered folder is said: the other two are where the person started the program.
  const std::string origin =
      choice.origin == wizard::ListOrigin::kRemembered ? wizard::OriginWords(choice) : "";
  const wizard::FolderCheck check = wizard::CheckListFolder(choice.folder, origin);
  if (check.status != 0 && choice.origin == wizard::ListOrigin::kRemembered) {
    // The remembered list is gone or broken: the page says so and offers the others.
    return RunListPageFirst(program, wizard::CheckFolderForThePage(choice.folder).words);
  }
  if (check.status != 0) {
    return TellBeforeThePages(wizard::BeforeThePagesLine(program, check.words, check.status),
                              check.status);
  }
  if (::chdir(choice.folder.c_str()) != 0) {
    return TellBeforeThePages(
        std::string(program) + ": " + choice.folder + " (" + origin + "): " + std::strerror(errno),
        platform::kFileNotFound);
  }
  return RunPages(program, nullptr, origin);
}
