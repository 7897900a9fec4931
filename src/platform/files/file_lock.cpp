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

// Takes both kinds of lock without waiting: flock, and a record lock on the whole file that
// belongs to the open file description, so that it conflicts with the fcntl and lockf locks of
// other programs and stays until the descriptor closes. The record lock is one for reading, which
// a descriptor open for reading can take: it keeps out every program that writes under a record
// lock (those take one for writing), and such a program's lock keeps it out, which is all the
// exclusion a Finish needs. Returns 0, EWOULDBLOCK while another program holds either, or the
// errno of a failing call. A file system without record locks is locked with flock alone.
int TryBothLocks(FileSystem& fs, int fd, LockKind kind) {
  if (fs.Flock(fd, (kind == LockKind::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    return errno;
  }
  struct flock whole {};
  whole.l_type = F_RDLCK;
  whole.l_whence = SEEK_SET;
  if (RetryOnInterrupt([&] { return fs.FcntlLock(fd, F_OFD_SETLK, &whole); }) == 0) {
    return 0;
  }
  const int error = errno;
  if (error == EINVAL || error == ENOLCK || error == EOPNOTSUPP) {
    return 0;
  }
  // Not held while waiting: a program that takes the two in the other order must not wait on us.
  fs.Flock(fd, LOCK_UN);
  return error == EAGAIN || error == EACCES ? EWOULDBLOCK : error;
}

}  // namespace

void SetLockWaitNotice(LockWaitNotice notice) {
  lock_wait_notice = notice;
}

FileLock::FileLock(Machine& machine, const std::string& name, LockKind kind) : machine_(machine) {
  FileSystem& fs = machine.fs;
  fd_ = OpenDescriptor(fs, name, O_RDONLY);
  if (fd_ < 0) {
    RunTimeError(machine, ErrorForErrno(errno));
  }
  // Checked before anything waits on it or reads it: a pipe or a device is no list.
  struct stat status {};
  if (const int16_t error = RegularFileError(fs, fd_, status)) {
    Fail(error);
  }
  device_ = status.st_dev;
  inode_ = status.st_ino;
  const uint64_t start = fs.MonotonicMs();
  const uint64_t deadline = start + kLockWaitMs;
  bool noticed = false;
  for (;;) {
    const int error = TryBothLocks(fs, fd_, kind);
    if (error == 0) {
      return;
    }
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
