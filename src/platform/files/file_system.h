// The seam between the file services and the operating system, at the bottom of the file layer.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Each call returns what the POSIX call of the same name returns and sets errno on failure; a
// test overrides one to fail it.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* buffer, size_t count);
  virtual ssize_t Pread(int fd, void* buffer, size_t count, off_t offset);
  virtual ssize_t Write(int fd, const void* buffer, size_t count);
  virtual ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset);
  virtual off_t Lseek(int fd, off_t offset, int whence);
  virtual int Fsync(int fd);
  virtual int Ftruncate(int fd, off_t length);
  virtual int Flock(int fd, int operation);
  // fcntl with a lock's command (F_OFD_SETLK and the like).
  virtual int FcntlLock(int fd, int command, struct flock* lock);
  virtual int Fstat(int fd, struct stat* status);
  virtual int Stat(const char* path, struct stat* status);
  virtual int Close(int fd);
  // The names in the folder at `path`, without "." and "..", in the order the folder gives them:
  // 0, or -1 and errno.
  virtual int ReadDirectory(const char* path, std::vector<std::string>& names);
  virtual int Mkdir(const char* path, mode_t mode);
  // For a file replaced by a new copy of it.
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Fchown(int fd, uid_t owner, gid_t group);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual ssize_t CopyFileRange(int fd_in, off_t* offset_in, int fd_out, off_t* offset_out,
                                size_t count);
  // Starts writing the bytes of [offset, offset + count) out to the disk and returns at once:
  // a later Fsync then waits for less. Nothing is promised until that Fsync.
  virtual int StartWriteback(int fd, off_t offset, off_t count);
  // The clock and the pause of the wait for a lock.
  virtual uint64_t MonotonicMs();
  virtual void SleepMs(uint32_t ms);
  // The wall clock, which the files' times are set by.
  virtual timespec RealTime();
};

// The real operating system.
FileSystem& PosixFileSystem();

}  // namespace platform
