#include "platform/files/whole_writes.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/files/retry.h"

namespace platform {

int WriteAll(FileSystem& fs, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = RetryOnInterrupt([&] { return fs.Write(fd, bytes.data(), bytes.size()); });
    if (put < 0) {
      return errno;
    }
    if (put == 0) {
      return ENOSPC;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return 0;
}

void SyncFolderOf(FileSystem& fs, const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const int fd = fs.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd >= 0) {
    RetryOnInterrupt([&] { return fs.Fsync(fd); });
    fs.Close(fd);
  }
}

}  // namespace platform
