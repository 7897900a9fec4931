// The list survives every fault of the append: a write that stops short at any byte, a failing
// flush, a kill while a failed write is taken back, signals in the middle, a lock of either kind
// held by someone else, memory that runs out, and a report that nobody reads.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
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
  std::string new_bytes;  // what the commit puts there
  std::string after;      // the list after a finish that works, as it reads
};

std::vector<FaultList> FaultLists() {
  const std::string first = "200,999,\"a\",\"b\",\"c\",0\r\n";
  const std::string unended = "200,999,\"a\",\"b\",\"c\",0";
  const std::string tail(200, 't');
  return {
      {"plain", first, first.size(), kRecord, first + kRecord},
      {"no line end", unended, unended.size(), "\r\n" + kRecord, unended + "\r\n" + kRecord},
      // A list with an end mark keeps one after the record: the rest of the tail stays unread.
      {"end mark with a long tail", first + "\x1A" + tail, first.size(), kRecord + "\x1A",
       first + kRecord},
      {"end mark with a short tail",
       first + "\x1A"
               "abc",
       first.size(), kRecord + "\x1A", first + kRecord},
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
    EXPECT_TRUE(list_test::ReadsAs(path, test.after)) << test.name;
  }
}

// Lets the first `budget` bytes of the record through, then fails the write with `error`: either
// on the next call after a short write, or at once on the call that crosses the budget, with its
// first bytes already on the disk (a torn write). The rollback's writes pass.
class ShortWriteFileSystem : public platform::FileSystem {
 public:
  ShortWriteFileSystem(size_t budget, int error, bool torn)
      : budget_(budget), error_(error), torn_(torn) {}
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    return Limited(count, [&](size_t part) { return FileSystem::Write(fd, buffer, part); });
  }
  ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset) override {
    return Limited(count,
                   [&](size_t part) { return FileSystem::Pwrite(fd, buffer, part, offset); });
  }
  bool failed() const { return failed_; }

 private:
  template <typename Put>
  ssize_t Limited(size_t count, Put put) {
    if (failed_) {
      return put(count);
    }
    if (budget_ == 0 || (torn_ && count > budget_)) {
      if (budget_ > 0) {
        put(budget_);
      }
      failed_ = true;
      errno = error_;
      return -1;
    }
    const ssize_t done = put(std::min(count, budget_));
    budget_ -= static_cast<size_t>(std::max<ssize_t>(done, 0));
    return done;
  }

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

// Fails the flush of a number (from 1) with `error`, and counts the cuts.
class FailingSyncFileSystem : public platform::FileSystem {
 public:
  int failing_flush = 0;
  int error = 0;
  int flushes = 0;
  int cuts = 0;
  int Fsync(int fd) override {
    if (++flushes == failing_flush) {
      errno = error;
      return -1;
    }
    return FileSystem::Fsync(fd);
  }
  int Ftruncate(int fd, off_t length) override {
    ++cuts;
    return FileSystem::Ftruncate(fd, length);
  }
};

TEST(ListFaults, AFailingFlushPutsTheListBack) {
  // The first flush is that of the new bytes behind their end mark, the second that of their
  // first byte, which lets the list be read with them.
  for (const FaultList& test : FaultLists()) {
    for (const int flush : {1, 2}) {
      for (const int error : {EIO, ENOSPC}) {
        const TempDir dir;
        WriteBytes(dir.File("desktop"), test.list);
        FailingSyncFileSystem fs;
        fs.failing_flush = flush;
        fs.error = error;
        EXPECT_EQ(RunFinish(dir.Path(), fs).status, platform::ErrorForErrno(error))
            << test.name << ", flush " << flush;
        EXPECT_EQ(ReadBytes(dir.File("desktop")), test.list) << test.name << ", flush " << flush;
      }
    }
  }
}

TEST(ListFaults, AFinishThatWorksNeverCutsTheList) {
  // A cut could tear what another program wrote meanwhile; the end mark does its work instead.
  for (const FaultList& test : FaultLists()) {
    const TempDir dir;
    WriteBytes(dir.File("desktop"), test.list);
    FailingSyncFileSystem fs;
    EXPECT_EQ(RunFinish(dir.Path(), fs).status, 0) << test.name;
    EXPECT_EQ(fs.cuts, 0) << test.name;
    const std::string after = ReadBytes(dir.File("desktop")).value_or("");
    EXPECT_TRUE(list_test::ReadsAs(dir.File("desktop"), test.after)) << test.name;
    // A list with an end mark keeps one; a list without one gets none.
    EXPECT_EQ(after.find('\x1A') != std::string::npos, test.list.find('\x1A') != std::string::npos)
        << test.name;
    EXPECT_EQ(after.compare(test.place, test.new_bytes.size(), test.new_bytes), 0) << test.name;
  }
}

// A write that stops short at a byte with `error`, and then a kill at a later call of the file
// system: while the failed write is being taken back.
class KilledAfterAShortWriteFileSystem : public ShortWriteFileSystem {
 public:
  KilledAfterAShortWriteFileSystem(size_t budget, int kill_at)
      : ShortWriteFileSystem(budget, ENOSPC, true), kill_at_(kill_at) {}
  ssize_t Pread(int fd, void* buffer, size_t count, off_t offset) override {
    Count();
    return ShortWriteFileSystem::Pread(fd, buffer, count, offset);
  }
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    Count();
    return ShortWriteFileSystem::Write(fd, buffer, count);
  }
  ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset) override {
    Count();
    return ShortWriteFileSystem::Pwrite(fd, buffer, count, offset);
  }
  int Fsync(int fd) override {
    Count();
    return ShortWriteFileSystem::Fsync(fd);
  }
  int Ftruncate(int fd, off_t length) override {
    Count();
    return ShortWriteFileSystem::Ftruncate(fd, length);
  }
  int Fstat(int fd, struct stat* status) override {
    Count();
    return ShortWriteFileSystem::Fstat(fd, status);
  }

 private:
  void Count() {
    if (failed() && ++calls_after_ == kill_at_) {
      ::kill(::getpid(), SIGKILL);
    }
  }
  int kill_at_;
  int calls_after_ = 0;
};

TEST(ListFaults, AKillWhileAShortWriteIsTakenBackLeavesTheListReadingAsBefore) {
  for (const FaultList& test : FaultLists()) {
    const TempDir dir;
    const std::string path = dir.File("desktop");
    for (size_t written = 1; written < test.new_bytes.size(); written += 7) {
      for (int kill_at = 1; kill_at <= 6; ++kill_at) {
        WriteBytes(path, test.list);
        const int status = ChildProcess::Fork([&] {
                             KilledAfterAShortWriteFileSystem fs(written, kill_at);
                             return RunFinish(dir.Path(), fs).status;
                           }).Wait();
        const std::string where = std::string(test.name) + ", " + std::to_string(written) +
                                  " bytes, killed at call " + std::to_string(kill_at);
        EXPECT_TRUE(status == 128 + SIGKILL || status == platform::kDiskFull) << where;
        EXPECT_TRUE(list_test::ReadsAs(path, test.list)) << where;
        // And the next Finish builds on the list as it was.
        EXPECT_EQ(RunFinish(dir.Path()).status, 0) << where;
        EXPECT_TRUE(list_test::ReadsAs(path, test.after)) << where;
      }
    }
  }
}

// Sends the process a signal just before the record is written, and fails that write with
// `error` when it is not 0.
class SignalledFileSystem : public platform::FileSystem {
 public:
  SignalledFileSystem(int signal, int error) : signal_(signal), error_(error) {}
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    return Signalled([&] { return FileSystem::Write(fd, buffer, count); });
  }
  ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset) override {
    return Signalled([&] { return FileSystem::Pwrite(fd, buffer, count, offset); });
  }

 private:
  template <typename Put>
  ssize_t Signalled(Put put) {
    if (!sent_) {
      sent_ = true;
      ::kill(::getpid(), signal_);
      if (error_ != 0) {
        errno = error_;
        return -1;
      }
    }
    return put();
  }
  int signal_;
  int error_;
  bool sent_ = false;
};

TEST(ListFaults, ASignalDuringTheWriteWaitsAndTheStatusTellsWhetherTheRecordIsIn) {
  // A record that is in ends the run with 0 all the same, since the run ends right there: a
  // script that retries on any other status never adds it twice. A write that fails lets the
  // signal end the program, with the list as it was.
  for (const int error : {0, ENOSPC}) {
    for (const int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPIPE}) {
      for (const FaultList& test : FaultLists()) {
        const std::string where = std::string(test.name) + ", signal " + std::to_string(signal) +
                                  ", error " + std::to_string(error);
        const TempDir dir;
        WriteBytes(dir.File("desktop"), test.list);
        ChildOptions options;
        options.limits = {{RLIMIT_CORE, 0}};
        ChildProcess child = ChildProcess::Fork(
            [&] {
              SignalledFileSystem fs(signal, error);
              return RunFinish(dir.Path(), fs).status;
            },
            options);
        if (error == 0) {
          EXPECT_EQ(child.Wait(), 0) << where;
          EXPECT_TRUE(list_test::ReadsAs(dir.File("desktop"), test.after)) << where;
        } else {
          // A broken pipe is ignored: the status is then the error's.
          EXPECT_EQ(child.Wait(), signal == SIGPIPE ? platform::kDiskFull : 128 + signal) << where;
          EXPECT_EQ(ReadBytes(dir.File("desktop")), test.list) << where;
        }
      }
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
        EXPECT_TRUE(list_test::ReadsAs(path, test.after)) << test.name;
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

TEST(ListFaults, AListLockedByAnotherProgramWithEitherKindOfLockIsLeftAlone) {
  // Other programs lock files with flock, or with a record lock for writing: a process's own
  // (fcntl, lockf, which an emulator may map a guest's locks to) or an open file description's.
  const auto whole = [](int command, short type) {
    return [command, type](int fd) {
      struct flock lock {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      return ::fcntl(fd, command, &lock);
    };
  };
  struct Holder {
    const char* name;
    std::function<int(int)> lock;
  };
  const std::vector<Holder> holders = {
      {"flock", [](int fd) { return ::flock(fd, LOCK_EX); }},
      {"lockf", [](int fd) { return ::lockf(fd, F_LOCK, 0); }},
      {"fcntl", whole(F_SETLK, F_WRLCK)},
      {"fcntl on the open file description", whole(F_OFD_SETLK, F_WRLCK)},
  };
  for (const Holder& holder : holders) {
    const TempDir dir;
    const std::string list = "1,2,\"a\",\"b\",\"c\",0\r\n";
    WriteBytes(dir.File("desktop"), list);
    const int fd = ::open(dir.File("desktop").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(holder.lock(fd), 0) << holder.name;
    WaitingFileSystem fs;  // the real locks, on a clock that runs out at once
    EXPECT_EQ(RunFinish(dir.Path(), fs).status, platform::kPermissionDenied) << holder.name;
    EXPECT_EQ(ReadBytes(dir.File("desktop")), list) << holder.name;
    ::close(fd);
    // Once it is let go, the Finish goes through.
    EXPECT_EQ(RunFinish(dir.Path()).status, 0) << holder.name;
  }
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
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    Probe();
    return FileSystem::Write(fd, buffer, count);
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
