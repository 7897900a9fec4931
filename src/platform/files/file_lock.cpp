#include "platform/files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/files.h"
#include "platform/files/retry.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace platform {
namespace {

// Another wizard holds the lock only for one read and one write of the list.
constexpr uint64_t kRetryPauseMs = 5;

LockWaitNotice lock_wait_notice = nullptr;

}  // namespace

void SetLockWaitNotice(LockWaitNotice notice) {
  lock_wait_notice = notice;
}

FileLock::FileLock(Machine& machine, const std::string& name, LockKind kind) : machine_(machine) {
  FileSystem& fs = machine.fs;
  fd_ = RetryOnInterrupt(
      [&] { return fs.Open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0); });
  if (fd_ < 0) {
    RunTimeError(machine, ErrorForErrno(errno));
  }
  // Checked before anything waits on it or reads it: a pipe or a device is no list.
  struct stat status {};
  if (RetryOnInterrupt([&] { return fs.Fstat(fd_, &status); }) != 0) {
    Fail(ErrorForErrno(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    Fail(kPathFileAccessError);
  }
  device_ = status.st_dev;
  inode_ = status.st_ino;
  const uint64_t start = fs.MonotonicMs();
  const uint64_t deadline = start + kLockWaitMs;
  bool noticed = false;
  for (;;) {
    if (fs.Flock(fd_, (kind == LockKind::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) {
      return;
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    int16_t failure = kPermissionDenied;
    if (error == EWOULDBLOCK) {
      const uint64_t now = fs.MonotonicMs();
      if (!noticed && now - start >= kLockNoticeMs && lock_wait_notice != nullptr) {
        noticed = true;
        lock_wait_notice(name);
      }
      if (now < deadline) {
        fs.SleepMs(static_cast<uint32_t>(std::min(kRetryPauseMs, deadline - now)));
        continue;
      }
    } else {
      failure = ErrorForErrno(error);
    }
    Fail(failure);
  }
}

void FileLock::Fail(int16_t number) {
  machine_.fs.Close(fd_);
  fd_ = -1;
  RunTimeError(machine_, number);
}

FileLock::~FileLock() {
  if (fd_ >= 0) {
    machine_.fs.Close(fd_);
  }
}

}  // namespace platform
