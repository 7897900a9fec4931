#include "platform/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace platform {

int FileSystem::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
ssize_t FileSystem::Read(int fd, void* buffer, size_t count) {
  return ::read(fd, buffer, count);
}
ssize_t FileSystem::Pread(int fd, void* buffer, size_t count, off_t offset) {
  return ::pread(fd, buffer, count, offset);
}
ssize_t FileSystem::Write(int fd, const void* buffer, size_t count) {
  return ::write(fd, buffer, count);
}
ssize_t FileSystem::Pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  return ::pwrite(fd, buffer, count, offset);
}
off_t FileSystem::Lseek(int fd, off_t offset, int whence) {
  return ::lseek(fd, offset, whence);
}
int FileSystem::Fsync(int fd) {
  return ::fsync(fd);
}
int FileSystem::Ftruncate(int fd, off_t length) {
  return ::ftruncate(fd, length);
}
int FileSystem::Flock(int fd, int operation) {
  return ::flock(fd, operation);
}
int FileSystem::FcntlLock(int fd, int command, struct flock* lock) {
  return ::fcntl(fd, command, lock);
}
int FileSystem::Fstat(int fd, struct stat* status) {
  return ::fstat(fd, status);
}
int FileSystem::Stat(const char* path, struct stat* status) {
  return ::stat(path, status);
}
int FileSystem::Close(int fd) {
  return ::close(fd);
}
int FileSystem::ReadDirectory(const char* path, std::vector<std::string>& names) {
  DIR* folder = ::opendir(path);
  if (folder == nullptr) {
    return -1;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  const int error = errno;
  ::closedir(folder);
  errno = error;
  return error == 0 ? 0 : -1;
}
int FileSystem::Fchmod(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}
int FileSystem::Fchown(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group);
}
int FileSystem::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int FileSystem::Mkdir(const char* path, mode_t mode) {
  return ::mkdir(path, mode);
}
int FileSystem::Unlink(const char* path) {
  return ::unlink(path);
}
ssize_t FileSystem::CopyFileRange(int fd_in, off_t* offset_in, int fd_out, off_t* offset_out,
                                  size_t count) {
  return ::copy_file_range(fd_in, offset_in, fd_out, offset_out, count, 0);
}
int FileSystem::StartWriteback(int fd, off_t offset, off_t count) {
  return ::sync_file_range(fd, offset, count, SYNC_FILE_RANGE_WRITE);
}
uint64_t FileSystem::MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}
void FileSystem::SleepMs(uint32_t ms) {
  timespec pause{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

timespec FileSystem::RealTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

FileSystem& PosixFileSystem() {
  static FileSystem posix;
  return posix;
}

}  // namespace platform
