#include "wizard/list_access.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/files.h"
#include "platform/files/retry.h"
#include "platform/program_end.h"
#include "wizard/list_reading.h"

namespace wizard {

int CheckListBeforePages(platform::FileSystem& fs) {
  // Without blocking on a named pipe or taking a terminal, as the list is opened at "Finish".
  const int fd = platform::RetryOnInterrupt(
      [&] { return fs.Open(kListFileName, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0); });
  if (fd < 0) {
    return platform::ErrorForErrno(errno);
  }
  struct stat status {};
  int error = 0;
  if (platform::RetryOnInterrupt([&] { return fs.Fstat(fd, &status); }) != 0) {
    error = platform::ErrorForErrno(errno);
  } else if (!S_ISREG(status.st_mode)) {
    error = platform::kPathFileAccessError;
  }
  fs.Close(fd);
  return error;
}

}  // namespace wizard
