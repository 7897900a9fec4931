#include "wizard/list_access.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/files.h"

namespace wizard {

int OpenListAsFinishWill(platform::FileSystem& fs, const std::string& list) {
  const int fd = platform::OpenDescriptor(fs, list, O_RDWR);
  if (fd < 0) {
    return platform::ErrorForErrno(errno);
  }
  struct stat status {};
  const int error = platform::RegularFileError(fs, fd, status);
  fs.Close(fd);
  return error;
}

}  // namespace wizard
