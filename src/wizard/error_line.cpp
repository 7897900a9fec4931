#include "wizard/error_line.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/program_end.h"

namespace wizard {
namespace {

// What to do about the errors a list most often ends with; nothing for the others.
const char* Hint(int error) {
  switch (error) {
    case platform::kFileNotFound:
      return "start the wizard in the folder of the desktop list, or give that folder with -C DIR";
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

}  // namespace

std::string ListPath() {
  std::string directory(PATH_MAX, '\0');
  if (::getcwd(directory.data(), directory.size()) == nullptr) {
    return "desktop";  // a directory removed under us: the name alone still says which file
  }
  directory.resize(directory.find('\0'));
  return directory == "/" ? "/desktop" : directory + "/desktop";
}

std::string ListErrorLine(std::string_view program, std::string_view list_path, int error) {
  std::string line;
  line.append(program).append(": ").append(list_path).append(": ");
  line.append(platform::ErrorMessage(error)).append(" (error ").append(std::to_string(error));
  line.append(")");
  if (const char* hint = Hint(error)) {
    line.append(": ").append(hint);
  }
  return line;
}

}  // namespace wizard
