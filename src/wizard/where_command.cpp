#include "wizard/where_command.h"

#include <iostream>
#include <string>

#include "platform/error_numbers.h"
#include "platform/files/files.h"
#include "wizard/error_line.h"
#include "wizard/list_access.h"
#include "wizard/list_folder.h"

namespace wizard {
namespace {

constexpr const char* kHowToRemember =
    "start it in the folder of the desktop list, give that folder with -C DIR, or remember it "
    "with \"shortcut-wizard where --remember -C DIR\"";

int Tell(std::string_view program, bool folder_given) {
  const ListChoice choice = ChooseListFolder(folder_given);
  if (choice.origin == ListOrigin::kNone) {
    std::cerr << program << ": no desktop list in " << CurrentFolder()
              << " (the current folder), and ";
    if (choice.remembered_error.empty()) {
      std::cerr << "no folder is remembered in " << RememberedFolderFile();
    } else {
      std::cerr << "no folder is remembered: " << choice.remembered_error;
    }
    std::cerr << "; the window asks where the list is: " << kHowToRemember << '\n';
    return platform::kFileNotFound;
  }
  ListName list = NameTheList(choice.folder);
  std::cout << (list.doubles.empty() ? list.path : choice.folder) << " (" << OriginWords(choice)
            << ")\n"
            << std::flush;
  const int status = OpenListAsFinishWill(platform::PosixFileSystem(), list.path);
  if (status != 0) {
    if (choice.origin == ListOrigin::kRemembered) {
      list.origin = OriginWords(choice);
    }
    std::cerr << ListErrorLine(program, list, status) << '\n';
  }
  return status;
}

int Remember(std::string_view program) {
  const std::string folder = CurrentFolder();
  const FolderCheck check = CheckListFolder(folder);
  if (check.status != 0) {
    std::cerr << program << ": " << check.words << "; nothing was remembered\n";
    return check.status;
  }
  std::string error;
  if (const int failed = RememberListFolder(folder, error)) {
    std::cerr << program << ": cannot remember " << folder << ": " << error << '\n';
    return platform::ErrorForErrno(failed);
  }
  std::cout << folder << " is remembered in " << RememberedFolderFile()
            << ": the window takes its list " << check.list_path
            << " when started where there is none\n"
            << std::flush;
  return 0;
}

int Forget(std::string_view program) {
  const RememberedFolder remembered = ReadRememberedFolder();
  std::string error;
  if (const int failed = ForgetListFolder(error)) {
    std::cerr << program << ": cannot forget the remembered folder: " << error << '\n';
    return platform::ErrorForErrno(failed);
  }
  if (remembered.state == RememberedFolder::State::kNone) {
    std::cout << "no folder was remembered\n";
  } else if (remembered.state == RememberedFolder::State::kFolder) {
    std::cout << remembered.folder << " is forgotten\n";
  } else {
    std::cout << RememberedFolderFile() << " is removed\n";
  }
  std::cout << std::flush;
  return 0;
}

}  // namespace

int RunWhereCommand(std::string_view program, bool folder_given, WhereAction action) {
  switch (action) {
    case WhereAction::kRemember:
      return Remember(program);
    case WhereAction::kForget:
      return Forget(program);
    case WhereAction::kTell:
      break;
  }
  return Tell(program, folder_given);
}

}  // namespace wizard
