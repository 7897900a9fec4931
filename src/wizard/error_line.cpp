#include "wizard/error_line.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/files/any_case.h"
#include "platform/files/file_lock.h"
#include "platform/program_end.h"
#include "wizard/list_reading.h"

namespace wizard {
namespace {

constexpr const char* kWhereToStart =
    "start the wizard in the folder of the desktop list, or give that folder with -C DIR "
    "(\"shortcut-wizard where\" tells which list the window takes)";
constexpr const char* kDoubledHint =
    "their names differ only in case, and the desktop shell reads one of them: keep the one it "
    "reads, and rename or remove the other";

// What to do about the errors a list most often ends with; nothing for the others.
const char* Hint(int error) {
  switch (error) {
    case platform::kFileNotFound:
      return kWhereToStart;
    case platform::kPermissionDenied:
      return "the list stayed locked by another program for 10 s, or the disk is read-only";
    case platform::kPathFileAccessError:
      return "the list is not a regular file or cannot be written";
    case platform::kInputPastEndOfFile:
      return "the list is empty or ends inside a record";
    case platform::kDiskFull:
      return "the disk is full";
    case platform::kDeviceIoError:
      return "the disk failed, or the list was changed by another program during the write (or "
             "kept changing for 10 s)";
    default:
      return nullptr;
  }
}

const char* lock_waiting_program = "";

void SayWaitingForTheLock(const std::string& name) {
  // Always the list's: by its full path, or by its name in the current folder.
  const std::string line =
      LockWaitLine(lock_waiting_program, name.starts_with('/') ? name : ListPath()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void SayWhenWaitingForTheLock(const char* program) {
  lock_waiting_program = program;
  platform::SetLockWaitNotice(&SayWaitingForTheLock);
}

std::string ListPath() {
  return NameTheList("").path;
}

ListName NameTheList(const std::string& folder, platform::FileSystem& fs) {
  std::string directory = folder;
  if (directory.empty()) {
    directory.assign(PATH_MAX, '\0');
    if (::getcwd(directory.data(), directory.size()) == nullptr) {
      // A directory removed under us: the name alone still says which file.
      return ListName{kListFileName, {}, ""};
    }
    directory.resize(directory.find('\0'));
  }
  if (directory.back() == '/') {
    directory.pop_back();
  }
  const platform::NameLookup lookup = platform::FindAnyCase(fs, directory + "/" + kListFileName);
  return ListName{lookup.path, lookup.doubles, ""};
}

std::string ListErrorWords(const ListName& list, int error) {
  // Two spellings are why opening fails with this error; any other error is about the one path.
  const bool doubled = !list.doubles.empty() && error == platform::kPathFileAccessError;
  std::string words;
  if (!doubled) {
    words = list.path;
  } else {
    for (size_t i = 0; i < list.doubles.size(); ++i) {
      words += i == 0 ? "" : i + 1 == list.doubles.size() ? " and " : ", ";
      words += list.doubles[i];
    }
  }
  if (!list.origin.empty()) {
    words.append(" (").append(list.origin).append(")");
  }
  words.append(": ").append(platform::ErrorMessage(error)).append(" (error ");
  words.append(std::to_string(error)).append(")");
  const char* hint = doubled ? kDoubledHint : Hint(error);
  if (hint != nullptr) {
    words.append(": ").append(hint);
  }
  return words;
}

std::string ListErrorLine(std::string_view program, const ListName& list, int error) {
  return std::string(program) + ": " + ListErrorWords(list, error);
}

std::string ListErrorLine(std::string_view program, std::string_view list_path, int error) {
  return ListErrorLine(program, ListName{std::string(list_path), {}, ""}, error);
}

std::string ListCheckLine(std::string_view program, std::string_view list_path, int error) {
  return BeforeThePagesLine(program,
                            ListErrorWords(ListName{std::string(list_path), {}, ""}, error), error);
}

std::string BeforeThePagesLine(std::string_view program, std::string_view words, int error) {
  std::string line = std::string(program) + ": " + std::string(words);
  if (Hint(error) != kWhereToStart) {
    line.append(Hint(error) == nullptr ? ": " : "; ").append(kWhereToStart);
  }
  return line;
}

std::string ForAMessageBox(std::string_view line) {
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    const bool part_ends =
        (line[i] == ':' || line[i] == ';') && i + 1 < line.size() && line[i + 1] == ' ';
    text += line[i];
    if (part_ends) {
      text += '\n';
      ++i;  // the blank
    }
  }
  return text;
}

std::string LockWaitLine(std::string_view program, std::string_view list_path) {
  std::string line;
  line.append(program).append(": waiting for the lock on ").append(list_path);
  return line.append(", held by another program (at most 10 s)");
}

int WithListErrorLine(std::string_view program, int status, const std::string& origin) {
  if (status != 0) {
    ListName list = NameTheList("");
    list.origin = origin;
    const std::string line = ListErrorLine(program, list, status) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  return status;
}

}  // namespace wizard
