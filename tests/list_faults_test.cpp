// The list survives every fault of the append: a write that stops short at any byte, a failing
// flush or cut, signals in the middle, a lock held by someone else, memory that runs out, and a
// report that nobody reads.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "failing_allocations.h"
#include "list_support.h"
#include "platform/files/file_lock.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/script.h"
#include "platform/program_end.h"
#include "wizard/startup.h"

using wizard::RunWizard;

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
  ChildOptions options;
  options.limits = {{RLIMIT_FSIZE, limit}};
  return ChildProcess::Fork([&] { return RunFinish(dir).status; }, options).Wait();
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
  for (const int signal :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPIPE}) {
    for (const FaultList& test : FaultLists()) {
      const TempDir dir;
      WriteBytes(dir.File("desktop"), test.list);
      ChildOptions options;
      options.limits = {{RLIMIT_CORE, 0}};
      ChildProcess child = ChildProcess::Fork(
          [&] {
            SignalledFileSystem fs(signal);
            RunFinish(dir.Path(), fs);
            return 0;
          },
          options);
      // The signal still ends the process, once the record is in; a broken pipe is ignored.
      EXPECT_EQ(child.Wait(), signal == SIGPIPE ? 0 : 128 + signal) << test.name << ", " << signal;
      EXPECT_EQ(ReadBytes(dir.File("desktop")), test.after) << test.name << ", " << signal;
    }
  }
}

// Memory runs out at the list's first open, the start of the Finish, after `count` more
// allocations: for good, or for that one allocation only.
class MemoryFailingFileSystem : public platform::FileSystem {
 public:
  MemoryFailingFileSystem(long count, bool once) : count_(count), once_(once) {}
  int Open(const char* path, int flags, mode_t mode) override {
    if (!armed_) {
      armed_ = true;
      failing_allocations::RunOutAfter(count_, once_);
    }
    return FileSystem::Open(path, flags, mode);
  }

 private:
  long count_;
  bool once_;
  bool armed_ = false;
};

// Runs a Finish in a child process whose memory runs out; returns its exit status.
int FinishRunningOutOfMemory(const std::string& dir, long count, bool once) {
  ChildOptions child;
  child.folder = dir;
  const auto finish = [&] {
    std::vector<platform::headless::ScriptStep> steps;
    platform::headless::ScriptError error;
    if (!platform::headless::ParseScript(list_test::FinishScript(), steps, error)) {
      return 127;
    }
    std::ostringstream report;
    platform::headless::HeadlessOptions options;
    options.report = &report;
    platform::headless::HeadlessHost host(std::move(steps), options);
    MemoryFailingFileSystem fs(count, once);
    // Nothing may allocate between the run and the exit.
    ::_exit(RunWizard(host, fs));
  };
  return ChildProcess::Fork(finish, child).Wait();
}

TEST(ListFaults, MemoryRunningOutAnywhereInAFinishLeavesTheListAsItWas) {
  for (const FaultList& test : {FaultLists()[0], FaultLists()[2]}) {
    const TempDir dir;
    const std::string path = dir.File("desktop");
    // Every allocation of the Finish in turn, until one runs through without running out.
    long allocations = 0;
    for (;; ++allocations) {
      ASSERT_LT(allocations, 10000) << test.name << ": never ran through";
      WriteBytes(path, test.list);
      const int status = FinishRunningOutOfMemory(dir.Path(), allocations, false);
      if (status == 0) {
        EXPECT_EQ(ReadBytes(path), test.after) << test.name;
        break;
      }
      EXPECT_EQ(status, platform::kOutOfStringSpace) << test.name << ", " << allocations;
      EXPECT_EQ(ReadBytes(path), test.list) << test.name << ", " << allocations;
    }
    EXPECT_GT(allocations, 0) << test.name;
    // One allocation failing and the next ones working again: the run ends there all the same.
    for (long count = 0; count < allocations; ++count) {
      WriteBytes(path, test.list);
      EXPECT_EQ(FinishRunningOutOfMemory(dir.Path(), count, true), platform::kOutOfStringSpace)
          << test.name << ", " << count;
      EXPECT_EQ(ReadBytes(path), test.list) << test.name << ", " << count;
    }
  }
}

TEST(ListFaults, AReportIntoAClosedPipeStillEndsWithTheErrorsNumber) {
  const TempDir dir;  // with no list in it
  WriteBytes(dir.File("finish.script"), list_test::FinishScript());
  int output[2];
  ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
  ::close(output[0]);
  ChildProcess child =
      list_test::StartProgram(dir.Path(), list_test::ReplayCommand("finish.script"), -1, output[1]);
  ::close(output[1]);
  EXPECT_EQ(child.Wait(), platform::kFileNotFound);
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
