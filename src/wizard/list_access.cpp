#include "wizard/list_access.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/files.h"
#include "wizard/list_reading.h"

namespace wizard {

int CheckListBeforePages(platform::FileSystem& fs) {
  const int fd = platform::OpenDescriptor(fs, kListFileName, O_RDWR);
  if (fd < 0) {
    return platform::ErrorForErrno(errno);
  }
  struct stat status {};
  const int error = platform::RegularFileError(fs, fd, status);
  fs.Close(fd);
  return error;
}

}  // namespace wizard
