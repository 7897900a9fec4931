// Many wizards finishing at once on one list: each must build on the record that the one before
// it appended. And other programs that take no lock, replacing the list or appending to it while a
// Finish runs: no record of either is lost, and the new record chains on the list's last record.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "acting_at_a_call.h"
#include "appending_file_system.h"
#include "child_process.h"
#include "list_support.h"
#include "platform/files/file_lock.h"
#include "platform/program_end.h"

namespace {

using list_test::AppendingAtTheWriteFileSystem;
using list_test::AppendWithoutTheLock;
using list_test::ReadBytes;
using list_test::TempDir;
using list_test::WriteBytes;

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "the list ends inside a line";
  return lines;
}

int16_t Wrapped(int value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

TEST(ListConcurrency, TwentyWizardsFinishingAtOnceEachAppendTheirOwnRecord) {
  constexpr int kWizards = 20;
  const TempDir dir;
  // Enough records that the readings overlap, and a last one near the top, so that the steps
  // also wrap around.
  std::string list;
  for (int i = 0; i < 100000; ++i) {
    list += "1,2,\"C:\\ICONS\\APP.ICO\",\"Application\",\"C:\\APPS\\APP.EXE\",0\r\n";
  }
  const std::string old_line = "31000,7,\"a\",\"b\",\"c\",0";
  WriteBytes(dir.File("desktop"), list + old_line + "\r\n");
  WriteBytes(dir.File("finish.script"), list_test::FinishScript());

  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<ChildProcess> children;
  for (int i = 0; i < kWizards; ++i) {
    children.push_back(
        list_test::StartProgram(dir.Path(), list_test::ReplayCommand("finish.script"), gate[0]));
    ASSERT_GT(children.back().Pid(), 0);
  }
  const std::string tokens(kWizards, 'g');
  EXPECT_EQ(::write(gate[1], tokens.data(), tokens.size()), kWizards);
  ::close(gate[0]);
  ::close(gate[1]);
  for (ChildProcess& child : children) {
    EXPECT_EQ(child.Wait(), 0);
  }

  const std::optional<std::string> after = ReadBytes(dir.File("desktop"));
  ASSERT_TRUE(after.has_value());
  ASSERT_EQ(after->compare(0, list.size(), list), 0) << "the old records changed";
  const std::vector<std::string> lines = Lines(after->substr(list.size()));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kWizards + 1));
  EXPECT_EQ(lines[0], old_line);
  std::set<int> firsts;
  int16_t previous = 31000;
  for (int i = 1; i <= kWizards; ++i) {
    // Each run read the record before it, whole, and stepped from it.
    const int16_t first = Wrapped(previous + 100);
    const int16_t second = Wrapped(previous + 60);
    EXPECT_EQ(lines[i],
              std::to_string(first) + "," + std::to_string(second) + ",\"ICON\",\"NAME\",\"CMD\",0")
        << "record " << i;
    firsts.insert(first);
    previous = first;
  }
  EXPECT_EQ(firsts.size(), static_cast<size_t>(kWizards));
}

const std::string kList = "200,999,\"a\",\"b\",\"c\",0\r\n";
const std::string kOtherRecord = "700,1,\"x\",\"y\",\"z\",0\r\n";

// Appends as another program that takes no lock: through a descriptor of its own, in one write.
// What another program does to the list: an editor saving it (a new file renamed over it), or an
// append that takes no lock.
enum class Change { kRenamedOver, kAppended };

void ChangeList(Change change, const std::string& path) {
  if (change == Change::kAppended) {
    AppendWithoutTheLock(path, kOtherRecord);
    return;
  }
  const std::optional<std::string> now = ReadBytes(path);
  ASSERT_TRUE(now.has_value());
  WriteBytes(path + ".new", *now + kOtherRecord);
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

// Where a Finish is when the list changes.
enum class Moment { kAfterTheLock, kBeforeTheAppendOpens, kJustBeforeTheWrite };

// Changes the list at the moment, the first time only or every time; a clock that moves a second
// at every look.
class ChangingFileSystem : public platform::FileSystem {
 public:
  ChangingFileSystem(std::string path, Change change, Moment moment, bool every_time)
      : path_(std::move(path)), change_(change), moment_(moment), every_time_(every_time) {}
  ~ChangingFileSystem() override {
    if (holder_ >= 0) {
      ::close(holder_);
    }
  }
  int changes = 0;
  bool lock_new_file = false;  // another wizard locks the list as it stands after the change

  int Flock(int fd, int operation) override {
    const int result = FileSystem::Flock(fd, operation);
    if (result == 0 && moment_ == Moment::kAfterTheLock) {
      Change();
    }
    return result;
  }
  int Open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_ACCMODE) == O_RDWR && moment_ == Moment::kBeforeTheAppendOpens) {
      Change();
    }
    return FileSystem::Open(path, flags, mode);
  }
  // Only the check right before the write looks the list up by its name.
  int Stat(const char* path, struct stat* status) override {
    if (moment_ == Moment::kJustBeforeTheWrite) {
      Change();
    }
    return FileSystem::Stat(path, status);
  }
  uint64_t MonotonicMs() override { return now_ms_ += 1000; }

 private:
  void Change() {
    if (every_time_ || changes == 0) {
      ++changes;
      ChangeList(change_, path_);
      if (lock_new_file) {
        holder_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(holder_, LOCK_EX | LOCK_NB), 0);
      }
    }
  }
  std::string path_;
  int holder_ = -1;
  ::Change change_;
  Moment moment_;
  bool every_time_;
  uint64_t now_ms_ = 0;
};

TEST(ListConcurrency, AListChangedDuringAFinishIsReadAgain) {
  for (const Change change : {Change::kRenamedOver, Change::kAppended}) {
    for (const Moment moment :
         {Moment::kAfterTheLock, Moment::kBeforeTheAppendOpens, Moment::kJustBeforeTheWrite}) {
      const std::string name = std::string(change == Change::kAppended ? "appended" : "renamed") +
                               " at moment " + std::to_string(static_cast<int>(moment));
      const TempDir dir;
      WriteBytes(dir.File("desktop"), kList);
      ASSERT_EQ(::link(dir.File("desktop").c_str(), dir.File("first").c_str()), 0);
      ChangingFileSystem fs(dir.File("desktop"), change, moment, false);
      EXPECT_EQ(list_test::RunFinish(dir.Path(), fs).status, 0) << name;
      EXPECT_EQ(fs.changes, 1) << name;
      // The record follows the other program's, and chains on it.
      EXPECT_EQ(ReadBytes(dir.File("desktop")),
                kList + kOtherRecord + "800,760,\"ICON\",\"NAME\",\"CMD\",0\r\n")
          << name;
      if (change == Change::kRenamedOver) {
        EXPECT_EQ(ReadBytes(dir.File("first")), kList) << name << ": the replaced file was written";
      }
    }
  }
}

TEST(ListConcurrency, AListReplacedAfterTheLockIsOnlyWrittenUnderItsOwnLock) {
  // The new file is locked by another wizard: the Finish waits for that lock, which here is
  // never let go, and writes nothing meanwhile.
  const TempDir dir;
  WriteBytes(dir.File("desktop"), kList);
  ASSERT_EQ(::link(dir.File("desktop").c_str(), dir.File("first").c_str()), 0);
  ChangingFileSystem fs(dir.File("desktop"), Change::kRenamedOver, Moment::kAfterTheLock, false);
  fs.lock_new_file = true;
  EXPECT_EQ(list_test::RunFinish(dir.Path(), fs).status, platform::kPermissionDenied);
  EXPECT_EQ(ReadBytes(dir.File("desktop")), kList + kOtherRecord);
  EXPECT_EQ(ReadBytes(dir.File("first")), kList);
}

TEST(ListConcurrency, AListThatNeverHoldsStillEndsWithDeviceIoErrorAndNoRecord) {
  const TempDir dir;
  WriteBytes(dir.File("desktop"), kList);
  ChangingFileSystem fs(dir.File("desktop"), Change::kAppended, Moment::kJustBeforeTheWrite, true);
  const list_test::RunResult result = list_test::RunFinish(dir.Path(), fs);
  EXPECT_EQ(result.status, platform::kDeviceIoError);
  EXPECT_EQ(result.report, platform::ErrorReport(platform::kDeviceIoError));
  // Read again and again for as long as a lock is waited for, on the clock that moves a second a
  // look: twice a reading.
  EXPECT_GT(fs.changes, 1);
  EXPECT_LE(fs.changes, static_cast<int>(platform::kLockWaitMs / 1000));
  std::string expected = kList;
  for (int i = 0; i < fs.changes; ++i) {
    expected += kOtherRecord;
  }
  EXPECT_EQ(ReadBytes(dir.File("desktop")), expected);
}

// Another program appends a record in two writes without the lock: the first half lands while
// the list is read for the first time, the rest before it is opened again. The first reading
// then meets the end of the file inside that record.
class HalfAppendingFileSystem : public platform::FileSystem {
 public:
  explicit HalfAppendingFileSystem(std::string path) : path_(std::move(path)) {}
  bool completed = false;

  // The first read is the first reading's: the lock's descriptor is never read.
  ssize_t Read(int fd, void* buffer, size_t count) override {
    if (!half_appended_) {
      half_appended_ = true;
      AppendWithoutTheLock(path_, "5000,1,\"A\"");
    }
    return FileSystem::Read(fd, buffer, count);
  }
  int Open(const char* path, int flags, mode_t mode) override {
    if (half_appended_ && !completed) {
      completed = true;
      AppendWithoutTheLock(path_, ",\"B\",\"C\",0\r\n");
    }
    return FileSystem::Open(path, flags, mode);
  }

 private:
  std::string path_;
  bool half_appended_ = false;
};

TEST(ListConcurrency, ARecordHalfAppendedWhileTheListIsReadIsNoErrorButReadAgain) {
  const TempDir dir;
  WriteBytes(dir.File("desktop"), kList);
  HalfAppendingFileSystem fs(dir.File("desktop"));
  EXPECT_EQ(list_test::RunFinish(dir.Path(), fs).status, 0);
  EXPECT_TRUE(fs.completed);
  EXPECT_EQ(ReadBytes(dir.File("desktop")),
            kList + "5000,1,\"A\",\"B\",\"C\",0\r\n" + "5100,5060,\"ICON\",\"NAME\",\"CMD\",0\r\n");
}

TEST(ListConcurrency, AReadingErrorInAListThatHeldStillIsReported) {
  // The same record cut short in a list that nobody changes is the list's own fault.
  const TempDir dir;
  WriteBytes(dir.File("desktop"), kList + "5000,1,\"A\"");
  EXPECT_EQ(list_test::RunFinish(dir.Path()).status, platform::kInputPastEndOfFile);
  EXPECT_EQ(ReadBytes(dir.File("desktop")), kList + "5000,1,\"A\"");
}

TEST(ListConcurrency, ARecordAppendedRightBeforeTheWriteIsKept) {
  // Too late to be read: the new record chains on the record before it, and lands after it.
  const TempDir dir;
  WriteBytes(dir.File("desktop"), kList);
  // Another program appends its record after the last look at the list.
  AppendingAtTheWriteFileSystem fs(dir.File("desktop"), kOtherRecord);
  EXPECT_EQ(list_test::RunFinish(dir.Path(), fs).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("desktop")),
            kList + kOtherRecord + "300,260,\"ICON\",\"NAME\",\"CMD\",0\r\n");
}

TEST(ListConcurrency, ARecordAppendedWithoutTheLockAtAnyCallIsKept) {
  // Another program appends one record at each call of a Finish in turn: while the list is
  // locked, in the middle of its reading (the list spans several of the reading's chunks), after
  // the last look, during the write. Its record is never lost or torn, the new record is in once,
  // and the new one chains on the record right before it, or, when the other record landed after
  // the last look, on the record before that one (the kernel appended the new one after it).
  std::string list;
  for (int i = 0; i < 3000; ++i) {
    list += "1,2,\"C:\\ICONS\\APP.ICO\",\"Application\",\"C:\\APPS\\APP.EXE\",0\r\n";
  }
  list += kList;
  ASSERT_GT(list.size(), 2u * 64 * 1024);
  const std::string on_theirs = "800,760,\"ICON\",\"NAME\",\"CMD\",0\r\n";
  const std::string on_ours = "300,260,\"ICON\",\"NAME\",\"CMD\",0\r\n";
  const std::vector<std::string> allowed = {list + kOtherRecord + on_theirs,
                                            list + kOtherRecord + on_ours,
                                            list + on_ours + kOtherRecord};
  list_test::ForEachCall([&](int call) {
    const TempDir dir;
    const std::string path = dir.File("desktop");
    WriteBytes(path, list);
    list_test::ActingAtACallFileSystem fs(call, [&] { AppendWithoutTheLock(path, kOtherRecord); });
    const int status = list_test::RunFinish(dir.Path(), fs).status;
    if (!fs.Acted()) {
      return false;
    }
    EXPECT_EQ(status, 0) << fs.ActedBefore();
    const std::string after = ReadBytes(path).value_or("");
    const bool is_allowed = std::find(allowed.begin(), allowed.end(), after) != allowed.end();
    EXPECT_TRUE(is_allowed) << fs.ActedBefore() << ": the list ends \""
                            << after.substr(list.size() - kList.size()) << "\"";
    return true;
  });
}

}  // namespace
