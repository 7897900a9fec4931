// "remove" in this process, with the file system's calls failed or raced one at a time: the list
// is the old one or the whole new one, keeps its mode, owner, link and tail, and no copy of it is
// left behind; another program's record written before remove's last look is kept.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "appending_file_system.h"
#include "list_support.h"
#include "platform/error_numbers.h"
#include "platform/null_host.h"
#include "wizard/remove_records.h"

namespace {

using list_test::ReadBytes;
using list_test::TempDir;
using list_test::WorkingDirectory;
using list_test::WriteBytes;

const std::string kKeep = "100,60,\"K\",\"Keep\",\"KEEP.EXE\",0\r\n";
const std::string kGoes = "200,160,\"shortcut\",\"Edit\",\"EDIT\",0\r\n";
const std::string kTail =
    "\x1A"
    "old bytes behind the end mark";
const std::string kList = kKeep + kGoes + kKeep + kTail;
const std::string kAfter = kKeep + kKeep + kTail;
const wizard::ShortcutTexts kTexts{"EDIT", "Edit", ""};

struct RemoveRun {
  int status;
  wizard::RemoveOutcome outcome;
};

RemoveRun RemoveIn(const TempDir& dir, platform::FileSystem& fs = platform::PosixFileSystem(),
                   bool dry_run = false) {
  const WorkingDirectory inside(dir.Path());
  platform::NullHost host;
  RemoveRun run{0, {}};
  run.status = wizard::RemoveShortcuts(host, kTexts, dry_run, run.outcome, fs);
  return run;
}

bool CopyLeft(const TempDir& dir) {
  return ::access(dir.File(".desktop.removing").c_str(), F_OK) == 0;
}

TEST(RemoveRecords, KeepsTheModeTheOwnerALinkToTheListAndWhatLiesBehindItsEndMark) {
  const TempDir dir;
  WriteBytes(dir.File("real"), kList);
  ASSERT_EQ(::chmod(dir.File("real").c_str(), 0640), 0);
  // Another owner, where this test may give one: the copy must get it too.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(dir.File("real").c_str(), 1234, 5678), 0);
  }
  ASSERT_EQ(::symlink("real", dir.File("desktop").c_str()), 0);

  const RemoveRun run = RemoveIn(dir);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.outcome.removed.size(), 1u);
  EXPECT_EQ(run.outcome.removed[0].line, 2u);
  EXPECT_EQ(ReadBytes(dir.File("real")), kAfter);
  struct stat link {
  }, real{};
  ASSERT_EQ(::lstat(dir.File("desktop").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  ASSERT_EQ(::stat(dir.File("real").c_str(), &real), 0);
  EXPECT_EQ(real.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(real.st_uid, 1234u);
    EXPECT_EQ(real.st_gid, 5678u);
  }
  EXPECT_FALSE(CopyLeft(dir));
}

TEST(RemoveRecords, ADryRunOrAListWithoutTheRecordIsNotWritten) {
  const struct {
    const char* name;
    std::string list;
    bool dry_run;
    size_t found;
  } cases[] = {
      {"dry run", kList, true, 1},
      {"not there", kKeep + kKeep, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteBytes(dir.File("desktop"), c.list);
    struct stat before {};
    ASSERT_EQ(::stat(dir.File("desktop").c_str(), &before), 0);
    const RemoveRun run = RemoveIn(dir, platform::PosixFileSystem(), c.dry_run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.outcome.removed.size(), c.found);
    struct stat after {};
    ASSERT_EQ(::stat(dir.File("desktop").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the list was replaced";
    EXPECT_EQ(ReadBytes(dir.File("desktop")), c.list);
    EXPECT_FALSE(CopyLeft(dir));
  }
}

// Fails one call of the replacement: the first of its kind after the list was read (its first
// Open for writing names the copy).
class FailingFileSystem : public platform::FileSystem {
 public:
  enum Call { kCreate, kCopy, kWrite, kFsync, kFchmod, kRename, kReread };
  // `in_kernel`: whether the file system copies inside the kernel; else the copy goes through
  // reads and writes.
  FailingFileSystem(Call call, int error, bool in_kernel)
      : call_(call), error_(error), in_kernel_(in_kernel) {}

  int Open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_CREAT) != 0 && Fails(kCreate)) {
      return -1;
    }
    return FileSystem::Open(path, flags, mode);
  }
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    return Fails(kWrite) ? -1 : FileSystem::Write(fd, buffer, count);
  }
  ssize_t Pread(int fd, void* buffer, size_t count, off_t offset) override {
    return copying_ && Fails(kReread) ? -1 : FileSystem::Pread(fd, buffer, count, offset);
  }
  ssize_t CopyFileRange(int fd_in, off_t* offset_in, int fd_out, off_t* offset_out,
                        size_t count) override {
    if (!in_kernel_) {
      errno = EXDEV;
      return -1;
    }
    return Fails(kCopy) ? -1
                        : FileSystem::CopyFileRange(fd_in, offset_in, fd_out, offset_out, count);
  }
  int Fsync(int fd) override { return Fails(kFsync) ? -1 : FileSystem::Fsync(fd); }
  int Fchmod(int fd, mode_t mode) override {
    copying_ = true;
    return Fails(kFchmod) ? -1 : FileSystem::Fchmod(fd, mode);
  }
  int Rename(const char* from, const char* to) override {
    return Fails(kRename) ? -1 : FileSystem::Rename(from, to);
  }

 private:
  bool Fails(Call call) {
    if (call != call_ || failed_) {
      return false;
    }
    failed_ = true;
    errno = error_;
    return true;
  }
  Call call_;
  int error_;
  bool in_kernel_;
  bool failed_ = false;
  bool copying_ = false;
};

TEST(RemoveRecords, AFailingCallLeavesTheOldListAndNoCopy) {
  const struct {
    const char* name;
    FailingFileSystem::Call call;
    int error;
    int status;
    bool in_kernel = true;
  } cases[] = {
      {"the copy cannot be made", FailingFileSystem::kCreate, EACCES,
       platform::kPathFileAccessError},
      {"the disk is full", FailingFileSystem::kCopy, ENOSPC, platform::kDiskFull},
      {"the disk is full, copied through writes", FailingFileSystem::kWrite, ENOSPC,
       platform::kDiskFull, false},
      {"a read of the list fails", FailingFileSystem::kReread, EIO, platform::kDeviceIoError,
       false},
      {"the copy cannot be flushed", FailingFileSystem::kFsync, EIO, platform::kDeviceIoError},
      {"the mode cannot be given", FailingFileSystem::kFchmod, EPERM,
       platform::kPathFileAccessError},
      {"the rename fails on a read-only disk", FailingFileSystem::kRename, EROFS,
       platform::kPermissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteBytes(dir.File("desktop"), kList);
    FailingFileSystem fs(c.call, c.error, c.in_kernel);
    const RemoveRun run = RemoveIn(dir, fs);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(ReadBytes(dir.File("desktop")), kList);
    EXPECT_FALSE(CopyLeft(dir));
  }
}

TEST(RemoveRecords, AnOwnerThatCannotBeKeptIsRefusedWith75) {
  const TempDir dir;
  WriteBytes(dir.File("desktop"), kList);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.File("desktop").c_str(), 1234, 5678), 0);
  }
  // Every copy is made by this process: a list of another owner needs the call; without root
  // it fails as here.
  struct NoGiving : platform::FileSystem {
    int Fstat(int fd, struct stat* status) override {
      const int result = FileSystem::Fstat(fd, status);
      if (result == 0 && S_ISREG(status->st_mode) && status->st_size == 0) {
        status->st_uid = 4321;  // the empty copy, as though made by someone else
      }
      return result;
    }
    int Fchown(int, uid_t, gid_t) override {
      errno = EPERM;
      return -1;
    }
  } fs;
  const RemoveRun run = RemoveIn(dir, fs);
  EXPECT_EQ(run.status, platform::kPathFileAccessError);
  EXPECT_EQ(ReadBytes(dir.File("desktop")), kList);
  EXPECT_FALSE(CopyLeft(dir));
}

TEST(RemoveRecords, ACopyThatAKilledRunLeftIsReplaced) {
  const TempDir dir;
  WriteBytes(dir.File("desktop"), kList);
  WriteBytes(dir.File(".desktop.removing"), "half a copy");
  EXPECT_EQ(RemoveIn(dir).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("desktop")), kAfter);
  EXPECT_FALSE(CopyLeft(dir));
}

// Another program writes the list, without the lock, right before the copy's first bytes:
// after remove's reading, before its last look.
class WritingAtTheCopy : public platform::FileSystem {
 public:
  explicit WritingAtTheCopy(std::function<void()> write) : write_(std::move(write)) {}
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    WriteOnce();
    return FileSystem::Write(fd, buffer, count);
  }
  ssize_t CopyFileRange(int fd_in, off_t* offset_in, int fd_out, off_t* offset_out,
                        size_t count) override {
    WriteOnce();
    return FileSystem::CopyFileRange(fd_in, offset_in, fd_out, offset_out, count);
  }

 private:
  void WriteOnce() {
    if (write_) {
      std::function<void()> once = std::move(write_);
      write_ = nullptr;
      once();
    }
  }
  std::function<void()> write_;
};

TEST(RemoveRecords, WhatAnotherProgramWritesBeforeTheLastLookIsKept) {
  const std::string appended = "300,260,\"A\",\"Appended\",\"NEW.EXE\",0\r\n";
  const std::string list = kKeep + kGoes + kKeep;
  const struct {
    const char* name;
    std::function<void(const std::string& path)> write;
    std::string after;
  } cases[] = {
      {"a record appended",
       [&](const std::string& path) { list_test::AppendWithoutTheLock(path, appended); },
       kKeep + kKeep + appended},
      // An editor saving in place, same length: only the bytes tell it.
      {"a record rewritten in place",
       [&](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, "Peep", 4, 12), 4);
         ::close(fd);
       },
       "100,60,\"K\",\"Peep\",\"KEEP.EXE\",0\r\n" + kKeep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string path = dir.File("desktop");
    WriteBytes(path, list);
    WritingAtTheCopy fs([&] { c.write(path); });
    const RemoveRun run = RemoveIn(dir, fs);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadBytes(path), c.after);
    EXPECT_FALSE(CopyLeft(dir));
  }
}

// Copies through writes when told; records where the copy was sent on to the disk, and refuses
// that when told, as a file system without it does.
class WritebackFileSystem : public platform::FileSystem {
 public:
  WritebackFileSystem(bool in_kernel, int writeback_error)
      : in_kernel_(in_kernel), writeback_error_(writeback_error) {}
  ssize_t CopyFileRange(int fd_in, off_t* offset_in, int fd_out, off_t* offset_out,
                        size_t count) override {
    if (!in_kernel_) {
      errno = EXDEV;
      return -1;
    }
    return FileSystem::CopyFileRange(fd_in, offset_in, fd_out, offset_out, count);
  }
  int StartWriteback(int fd, off_t offset, off_t count) override {
    sent.push_back({offset, count});
    if (writeback_error_ != 0) {
      errno = writeback_error_;
      return -1;
    }
    return FileSystem::StartWriteback(fd, offset, count);
  }
  std::vector<std::pair<off_t, off_t>> sent;  // offset and length of each range sent

 private:
  bool in_kernel_;
  int writeback_error_;
};

TEST(RemoveRecords, ALongListIsCopiedAPieceAtATimeWithEachSentOnToTheDisk) {
  // Eleven megabytes of records, the one to go among them at the start, twice in a row in the
  // middle, further on and last but one: the copy is whole however it is cut up.
  std::string list, after;
  for (int i = 0; i < 260'000; ++i) {
    const bool goes = i == 0 || i == 100'000 || i == 100'001 || i == 200'000 || i == 259'998;
    const std::string record = goes ? kGoes
                                    : std::to_string(i % 30000) + ",60,\"K\",\"Keep " +
                                          std::to_string(i) + "\",\"KEEP.EXE\",0\r\n";
    list += record;
    after += goes ? "" : record;
  }
  const struct {
    const char* name;
    bool in_kernel;
    int writeback_error;
  } cases[] = {
      {"inside the kernel", true, 0},
      {"through writes", false, 0},
      {"on a file system that cannot start the writing", true, ENOSYS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteBytes(dir.File("desktop"), list + kTail);
    WritebackFileSystem fs(c.in_kernel, c.writeback_error);
    const RemoveRun run = RemoveIn(dir, fs);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.outcome.removed.size(), 5u);
    EXPECT_EQ(ReadBytes(dir.File("desktop")), after + kTail);
    EXPECT_FALSE(CopyLeft(dir));
    // Pieces one after another from the start, all inside the copy.
    EXPECT_FALSE(fs.sent.empty());
    off_t next = 0;
    for (const auto& [offset, length] : fs.sent) {
      EXPECT_EQ(offset, next);
      EXPECT_GT(length, 0);
      next = offset + length;
    }
    EXPECT_LE(static_cast<size_t>(next), after.size() + kTail.size());
  }
}

}  // namespace
