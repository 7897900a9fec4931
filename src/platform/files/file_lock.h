// A lock on a file (exclusive, or shared for a reading that writes nothing), on a descriptor of its
// own, so that it outlives every open and close of the same file under a file number. Two kinds
// at once, so that a program that uses either sees it: flock, and an fcntl record lock on the
// whole file that belongs to the open file description (unlike a process's record lock, it does
// not go with the first close of the file).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform {

struct Machine;

inline constexpr uint64_t kLockWaitMs = 10'000;
// How long a wait for a lock goes on before the program says that it waits.
inline constexpr uint64_t kLockNoticeMs = 1'000;

// Called once in a wait for a lock that has lasted kLockNoticeMs, with the file's name, so that a
// person knows why nothing happens. None by default; a program sets it before its runs.
using LockWaitNotice = void (*)(const std::string& name);
void SetLockWaitNotice(LockWaitNotice notice);

enum class LockKind { kExclusive, kShared };

class FileLock {
 public:
  // Opens `name` and locks it with both kinds, waiting at most kLockWaitMs for another holder of
  // either to let go. Ends the
  // run with the open's error, with "Path/File access error" when it is no regular file, or with
  // "Permission denied" when the wait runs out.
  FileLock(Machine& machine, const std::string& name, LockKind kind = LockKind::kExclusive);
  // Closing the descriptor lets the lock go.
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Whether `status` is that of the locked file. Its name may lead elsewhere by now.
  bool Holds(const struct stat& status) const {
    return status.st_dev == device_ && status.st_ino == inode_;
  }

 private:
  // Closes the descriptor and ends the run with `number`.
  [[noreturn]] void Fail(int16_t number);

  Machine& machine_;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace platform
