#include "wizard/error_line.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/files/file_lock.h"
#include "platform/files/signals_after_commit.h"
#include "platform/program_end.h"
#include "wizard/list_reading.h"

namespace wizard {
namespace {

constexpr const char* kWhereToStart =
    "start the wizard in the folder of the desktop list, or give that folder with -C DIR";

// Whether the list lies on a file system mounted read-only: "Finish" then fails at once with the
// same number as after the wait for another program's lock, and the line must say which it was.
bool OnAReadOnlyFileSystem(std::string_view list_path) {
  struct statvfs file_system {};
  return ::statvfs(std::string(list_path).c_str(), &file_system) == 0 &&
         (file_system.f_flag & ST_RDONLY) != 0;
}

// What to do about the errors a list most often ends with; nothing for the others.
const char* Hint(int error, std::string_view list_path) {
  switch (error) {
    case platform::kFileNotFound:
      return kWhereToStart;
    case platform::kPermissionDenied:
      return OnAReadOnlyFileSystem(list_path)
                 ? "the list is on a read-only file system"
                 : "the list stayed locked by another program for 10 s";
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
  (void)name;  // always the list's
  const std::string line = LockWaitLine(lock_waiting_program, ListPath()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void SayWhenWaitingForTheLock(const char* program) {
  lock_waiting_program = program;
  platform::SetLockWaitNotice(&SayWaitingForTheLock);
}

std::string ListPath() {
  std::string directory(PATH_MAX, '\0');
  if (::getcwd(directory.data(), directory.size()) == nullptr) {
    return kListFileName;  // a directory removed under us: the name alone still says which file
  }
  directory.resize(directory.find('\0'));
  return (directory == "/" ? "" : directory) + "/" + kListFileName;
}

std::string ListErrorLine(std::string_view program, std::string_view list_path, int error) {
  std::string line;
  line.append(program).append(": ").append(list_path).append(": ");
  line.append(platform::ErrorMessage(error)).append(" (error ").append(std::to_string(error));
  line.append(")");
  if (const char* hint = Hint(error, list_path)) {
    line.append(": ").append(hint);
  }
  return line;
}

std::string ListCheckLine(std::string_view program, std::string_view list_path, int error) {
  std::string line = ListErrorLine(program, list_path, error);
  const char* hint = Hint(error, list_path);
  if (hint != kWhereToStart) {
    line.append(hint == nullptr ? ": " : "; ").append(kWhereToStart);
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

int WithListErrorLine(std::string_view program, int status) {
  if (status != 0) {
    const std::string line = ListErrorLine(program, ListPath(), status) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  return status;
}

void NoSignalEndsTheProgramOnceTheRecordIsIn() {
  platform::KeepSignalsHeldAfterACommit();
}

std::string SignalAfterTheRecordLine(std::string_view program, std::string_view list_path,
                                     int signal_number) {
  const char* abbreviation = sigabbrev_np(signal_number);
  const std::string name = abbreviation != nullptr ? std::string("SIG") + abbreviation
                                                   : "signal " + std::to_string(signal_number);
  std::string line;
  line.append(program).append(": ").append(name);
  line.append(" came after the record was written to ").append(list_path);
  return line.append("; the status is 0");
}

void SayWhenASignalCameAfterTheRecord(std::string_view program, int caught) {
  if (!platform::CommittedWithSignalsHeld()) {
    return;
  }
  const int waiting = platform::SignalWaitingSinceTheCommit();
  if (const int number = caught != 0 ? caught : waiting) {
    const std::string line = SignalAfterTheRecordLine(program, ListPath(), number) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

}  // namespace wizard
