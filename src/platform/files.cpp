// FIXME: placeholder until the sequential file services land; only the seam and closing work.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/program_end.h"

namespace platform {

struct OpenFileState {
  int fd = -1;
};

int FileSystem::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileSystem::Read(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }
ssize_t FileSystem::Pread(int fd, void* buffer, size_t count, off_t offset) {
  return ::pread(fd, buffer, count, offset);
}
ssize_t FileSystem::Pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  return ::pwrite(fd, buffer, count, offset);
}
int FileSystem::Fsync(int fd) { return ::fsync(fd); }
int FileSystem::Ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int FileSystem::Flock(int fd, int operation) { return ::flock(fd, operation); }
int FileSystem::Fstat(int fd, struct stat* status) { return ::fstat(fd, status); }
int FileSystem::Close(int fd) { return ::close(fd); }

FileSystem& PosixFileSystem() {
  static FileSystem posix;
  return posix;
}

FileTable::FileTable() = default;
FileTable::~FileTable() = default;

void OpenFile(Machine& machine, const std::string&, int16_t, int16_t) {
  RunTimeError(machine, kFileNotFound);
}
void CloseFile(Machine& machine, int16_t number) { machine.files.open.erase(number); }
void CloseAllFiles(Machine& machine) { machine.files.open.clear(); }
void AbandonAllFiles(Machine& machine) noexcept { machine.files.open.clear(); }
int16_t AtEndOfFile(Machine&, int16_t) { return -1; }
void ReadIntegerItem(Machine& machine, int16_t, int16_t&) { RunTimeError(machine, 62); }
void ReadStringItem(Machine& machine, int16_t, std::string&) { RunTimeError(machine, 62); }
void WriteIntegerItem(Machine&, int16_t, int16_t, bool) {}
void WriteStringItem(Machine&, int16_t, const std::string&, bool) {}
int16_t ErrorForErrno(int) { return kDeviceIoError; }

}  // namespace platform
