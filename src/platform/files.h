// Sequential text files: delimited items read from a file and appended to it, under file numbers.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/plain_records.h"

namespace platform {

struct Machine;

// The seam between the file services and the operating system. Each call returns what the POSIX
// call of the same name returns and sets errno on failure; a test overrides one to fail it.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* buffer, size_t count);
  virtual ssize_t Pread(int fd, void* buffer, size_t count, off_t offset);
  virtual ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset);
  virtual int Fsync(int fd);
  virtual int Ftruncate(int fd, off_t length);
  virtual int Flock(int fd, int operation);
  virtual int Fstat(int fd, struct stat* status);
  virtual int Close(int fd);
  // The clock and the pause of the wait for a lock.
  virtual uint64_t MonotonicMs();
  virtual void SleepMs(uint32_t ms);
};

// The real operating system.
FileSystem& PosixFileSystem();

enum FileMode : int16_t {
  kInputMode = 1,
  kAppendMode = 8,
};

struct OpenFileState;  // one open file: its descriptor, mode, and reader or pending bytes

// File numbers run from 1 to 255; the wizard uses 1.
inline constexpr int16_t kMaxFileNumber = 255;

// Where the stream of the last input file closed ended (its first byte 26, or its end), and what
// the file looked like, so that appending to the same file unchanged since need not search a
// long list a second time for its end mark.
struct StreamEnd {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  uint64_t offset = 0;
};

struct FileTable {
  FileTable();
  ~FileTable();
  // By number; empty where the number is free. An array, since every item read looks here.
  std::array<std::unique_ptr<OpenFileState>, kMaxFileNumber + 1> open;
  StreamEnd last_input_end;
};

// Every failure ends the program through RunTimeError with the number that fits the OS error.
//
// Input reads the file from its first byte through a buffer. Append never creates the file. Its
// writing place is the first byte 26 (Ctrl-Z) in the file, wherever it lies, else the end, and a
// CR LF goes first when the byte before that place ends no line. The new bytes stay in memory
// until the file is closed, then reach it in one write followed by a flush; when an end mark had
// bytes after it, the file is then cut after the new bytes. If the write or the flush fails, the
// overwritten bytes and the old length are put back before the error is reported. Interrupt,
// terminate and hangup signals wait until that is done.
void OpenFile(Machine& machine, const std::string& name, int16_t number, int16_t mode);
void CloseFile(Machine& machine, int16_t number);
void CloseAllFiles(Machine& machine);
// Closes every open file without writing anything out or reporting: the end of a failed run.
void AbandonAllFiles(Machine& machine) noexcept;
int16_t AtEndOfFile(Machine& machine, int16_t number);
void ReadIntegerItem(Machine& machine, int16_t number, int16_t& value);
void ReadStringItem(Machine& machine, int16_t number, std::string& value);
// Passes over the plain records of `shape` ahead, where the next item is a record's first, as
// reading them item by item with the end test after each would; the last record of the file is
// always left to be read. Fails only as the next read would.
void SkipPlainRecords(Machine& machine, int16_t number, RecordShape shape);
void WriteIntegerItem(Machine& machine, int16_t number, int16_t value, bool last);
void WriteStringItem(Machine& machine, int16_t number, const std::string& text, bool last);

// The run-time error for an errno of the operating system (EWOULDBLOCK here is not a lock's).
int16_t ErrorForErrno(int error);

}  // namespace platform
