// The list survives every fault of the append: a write that stops short at any byte, a failing
// flush or cut, signals in the middle, and a lock held by someone else.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "list_support.h"
#include "platform/file_lock.h"
#include "platform/program_end.h"

namespace {

using list_test::ReadBytes;
using list_test::RunFinish;
using list_test::TempDir;
using list_test::WriteBytes;

const std::string kRecord = "300,260,\"ICON\",\"NAME\",\"CMD\",0\r\n";

struct FaultList {
  const char* name;
  std::string list;
  size_t place;           // where the new bytes start
  std::string new_bytes;  // what the one write puts there
  std::string after;      // the list after a finish that works
};

std::vector<FaultList> FaultLists() {
  const std::string first = "200,999,\"a\",\"b\",\"c\",0\r\n";
  const std::string unended = "200,999,\"a\",\"b\",\"c\",0";
  const std::string tail(200, 't');
  return {
      {"plain", first, first.size(), kRecord, first + kRecord},
      {"no line end", unended, unended.size(), "\r\n" + kRecord, unended + "\r\n" + kRecord},
      // An end mark after the record keeps the tail unread until the file is cut after it.
      {"end mark with a long tail", first + "\x1A" + tail, first.size(), kRecord + "\x1A",
       first + kRecord},
      {"end mark with a short tail",
       first + "\x1A"
               "abc",
       first.size(), kRecord, first + kRecord},
  };
}

// Runs the finish in a child process under a file size limit.
int FinishUnderSizeLimit(const std::string& dir, rlim_t limit) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit size_limit{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &size_limit) != 0) {
      ::_exit(127);
    }
    ::_exit(RunFinish(dir).status);
  }
  return list_test::ChildStatus(child);
}

TEST(ListFaults, AFileSizeLimitAtEveryByteLeavesTheListAsItWas) {
  for (const FaultList& test : FaultLists()) {
    const TempDir dir;
    const std::string path = dir.File("desktop");
    for (size_t written = 0; written < test.new_bytes.size(); ++written) {
      WriteBytes(path, test.list);
      EXPECT_EQ(FinishUnderSizeLimit(dir.Path(), test.place + written), platform::kDiskFull)
          << test.name << ", " << written << " bytes written";
      EXPECT_EQ(ReadBytes(path), test.list) << test.name << ", " << written << " bytes written";
    }
    // With room for the whole record the same limit lets it through.
    WriteBytes(path, test.list);
    EXPECT_EQ(FinishUnderSizeLimit(dir.Path(), test.place + test.new_bytes.size()), 0) << test.name;
    EXPECT_EQ(ReadBytes(path), test.after) << test.name;
  }
}

// Lets the first `budget` bytes of the record through, then fails the write with `error`: either
// on the next call after a short write, or at once on the call that crosses the budget, with its
// first bytes already on the disk (a torn write). The rollback's writes pass.
class ShortWriteFileSystem : public platform::FileSystem {
 public:
  ShortWriteFileSystem(size_t budget, int error, bool torn)
      : budget_(budget), error_(error), torn_(torn) {}
  ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset) override {
    if (failed_) {
      return FileSystem::Pwrite(fd, buffer, count, offset);
    }
    if (budget_ == 0 || (torn_ && count > budget_)) {
      if (budget_ > 0) {
        FileSystem::Pwrite(fd, buffer, budget_, offset);
      }
      failed_ = true;
      errno = error_;
      return -1;
    }
    const ssize_t put = FileSystem::Pwrite(fd, buffer, std::min(count, budget_), offset);
    budget_ -= static_cast<size_t>(std::max<ssize_t>(put, 0));
    return put;
  }

 private:
  size_t budget_;
  int error_;
  bool torn_;
  bool failed_ = false;
};

TEST(ListFaults, AWriteThatStopsShortAtEveryByteLeavesTheListAsItWas) {
  const std::vector<std::pair<int, int>> errors = {{ENOSPC, platform::kDiskFull},
                                                   {EIO, platform::kDeviceIoError},
                                                   {EDQUOT, platform::kDiskFull},
                                                   {EFBIG, platform::kDiskFull}};
  for (const FaultList& test : FaultLists()) {
    const TempDir dir;
    const std::string path = dir.File("desktop");
    for (size_t written = 0; written < test.new_bytes.size(); ++written) {
      for (const bool torn : {false, true}) {
        const auto& [error, number] = errors[written % errors.size()];
        WriteBytes(path, test.list);
        ShortWriteFileSystem fs(written, error, torn);
        EXPECT_EQ(RunFinish(dir.Path(), fs).status, number)
            << test.name << ", " << written << " bytes, torn " << torn;
        EXPECT_EQ(ReadBytes(path), test.list)
            << test.name << ", " << written << " bytes, torn " << torn;
      }
    }
  }
}

// Fails the first flush, or the cut after the record, with `error`.
class FailingSyncFileSystem : public platform::FileSystem {
 public:
  int fsync_error = 0;
  int truncate_error = 0;
  int Fsync(int fd) override {
    if (fsync_error != 0) {
      errno = std::exchange(fsync_error, 0);
      return -1;
    }
    return FileSystem::Fsync(fd);
  }
  int Ftruncate(int fd, off_t length) override {
    if (truncate_error != 0) {
      errno = std::exchange(truncate_error, 0);
      return -1;
    }
    return FileSystem::Ftruncate(fd, length);
  }
};

TEST(ListFaults, AFailingFlushOrCutPutsTheListBack) {
  for (const FaultList& test : FaultLists()) {
    for (const int error : {EIO, ENOSPC}) {
      const TempDir dir;
      WriteBytes(dir.File("desktop"), test.list);
      FailingSyncFileSystem fs;
      fs.fsync_error = error;
      EXPECT_EQ(RunFinish(dir.Path(), fs).status, platform::ErrorForErrno(error)) << test.name;
      EXPECT_EQ(ReadBytes(dir.File("desktop")), test.list) << test.name;
    }
  }
  // Only a list whose end mark had bytes after the record is cut.
  const FaultList cut = FaultLists()[2];
  const TempDir dir;
  WriteBytes(dir.File("desktop"), cut.list);
  FailingSyncFileSystem fs;
  fs.truncate_error = EIO;
  EXPECT_EQ(RunFinish(dir.Path(), fs).status, platform::kDeviceIoError);
  EXPECT_EQ(ReadBytes(dir.File("desktop")), cut.list);
}

// Sends the process a signal just before the record is written.
class SignalledFileSystem : public platform::FileSystem {
 public:
  explicit SignalledFileSystem(int signal) : signal_(signal) {}
  ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset) override {
    if (!sent_) {
      sent_ = true;
      ::kill(::getpid(), signal_);
    }
    return FileSystem::Pwrite(fd, buffer, count, offset);
  }

 private:
  int signal_;
  bool sent_ = false;
};

TEST(ListFaults, SignalsWaitUntilTheRecordIsWritten) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU}) {
    for (const FaultList& test : FaultLists()) {
      const TempDir dir;
      WriteBytes(dir.File("desktop"), test.list);
      const pid_t child = ::fork();
      if (child == 0) {
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        SignalledFileSystem fs(signal);
        RunFinish(dir.Path(), fs);
        ::_exit(0);
      }
      // The signal still ends the process, once the record is in.
      EXPECT_EQ(list_test::ChildStatus(child), 1000 + signal) << test.name << ", " << signal;
      EXPECT_EQ(ReadBytes(dir.File("desktop")), test.after) << test.name << ", " << signal;
    }
  }
}

// A clock that only moves when the lock's wait sleeps, and a lock that is free only after some
// tries (or never).
class WaitingFileSystem : public platform::FileSystem {
 public:
  int busy_tries = 0;  // tries that find the lock held; -1: every try
  uint64_t now_ms = 1000;
  uint64_t slept_ms = 0;
  int tries = 0;
  int Flock(int fd, int operation) override {
    ++tries;
    if (busy_tries < 0 || tries <= busy_tries) {
      errno = EWOULDBLOCK;
      return -1;
    }
    return FileSystem::Flock(fd, operation);
  }
  uint64_t MonotonicMs() override { return now_ms; }
  void SleepMs(uint32_t ms) override {
    now_ms += ms;
    slept_ms += ms;
  }
};

TEST(ListFaults, GivesUpOnALockHeldForTenSeconds) {
  const TempDir dir;
  const std::string list = "1,2,\"a\",\"b\",\"c\",0\r\n";
  WriteBytes(dir.File("desktop"), list);
  WaitingFileSystem fs;
  fs.busy_tries = -1;
  const list_test::RunResult result = RunFinish(dir.Path(), fs);
  EXPECT_EQ(result.status, platform::kPermissionDenied);
  EXPECT_EQ(result.report, platform::ErrorReport(platform::kPermissionDenied));
  EXPECT_EQ(fs.slept_ms, platform::kLockWaitMs);
  EXPECT_EQ(ReadBytes(dir.File("desktop")), list);
}

TEST(ListFaults, WaitsForALockThatIsLetGo) {
  const TempDir dir;
  WriteBytes(dir.File("desktop"), "1,2,\"a\",\"b\",\"c\",0\r\n");
  WaitingFileSystem fs;
  fs.busy_tries = 30;
  EXPECT_EQ(RunFinish(dir.Path(), fs).status, 0);
  EXPECT_GT(fs.slept_ms, 0u);
  EXPECT_LT(fs.slept_ms, platform::kLockWaitMs);
  EXPECT_EQ(ReadBytes(dir.File("desktop")),
            "1,2,\"a\",\"b\",\"c\",0\r\n101,61,\"ICON\",\"NAME\",\"CMD\",0\r\n");
}

TEST(ListFaults, AListLockedByAnotherProgramIsLeftAlone) {
  const TempDir dir;
  const std::string list = "1,2,\"a\",\"b\",\"c\",0\r\n";
  WriteBytes(dir.File("desktop"), list);
  const int holder = ::open(dir.File("desktop").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  WaitingFileSystem fs;  // the real lock, on a clock that runs out at once
  EXPECT_EQ(RunFinish(dir.Path(), fs).status, platform::kPermissionDenied);
  EXPECT_EQ(ReadBytes(dir.File("desktop")), list);
  ::close(holder);
}

// Tries the list's lock from a descriptor of its own at every read and write of the run.
class LockProbeFileSystem : public platform::FileSystem {
 public:
  explicit LockProbeFileSystem(std::string path) : path_(std::move(path)) {}
  int probes = 0;
  int found_free = 0;
  ssize_t Read(int fd, void* buffer, size_t count) override {
    Probe();
    return FileSystem::Read(fd, buffer, count);
  }
  ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset) override {
    Probe();
    return FileSystem::Pwrite(fd, buffer, count, offset);
  }

 private:
  void Probe() {
    const int other = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    ++probes;
    if (::flock(other, LOCK_EX | LOCK_NB) == 0) {
      ++found_free;
    }
    ::close(other);
  }
  std::string path_;
};

TEST(ListFaults, TheLockSpansTheReadingAndTheAppend) {
  const TempDir dir;
  WriteBytes(dir.File("desktop"), "1,2,\"a\",\"b\",\"c\",0\r\n");
  LockProbeFileSystem fs(dir.File("desktop"));
  EXPECT_EQ(RunFinish(dir.Path(), fs).status, 0);
  EXPECT_GE(fs.probes, 3);  // reads to the end, and the record's write
  EXPECT_EQ(fs.found_free, 0);
  // And it is let go at the end.
  const int after = ::open(dir.File("desktop").c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(::flock(after, LOCK_EX | LOCK_NB), 0);
  ::close(after);
}

}  // namespace
