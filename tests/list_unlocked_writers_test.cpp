// Other programs that write the list without taking either lock, at the moment of a Finish where
// it hurts most, and then racing many Finishes at their natural pace: their bytes are never cut
// or torn, no fragment of a record is ever read, and a Finish that ends with 0 has its record in.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "appending_file_system.h"
#include "list_support.h"
#include "platform/program_end.h"

namespace {

using list_test::AppendingAtTheWriteFileSystem;
using list_test::ReadBytes;
using list_test::ReadsAs;
using list_test::RunFinish;
using list_test::TempDir;
using list_test::WriteBytes;

const std::string kFirst = "200,999,\"a\",\"b\",\"c\",0\r\n";
const std::string kRecord = "300,260,\"ICON\",\"NAME\",\"CMD\",0\r\n";
const std::string kNextRecord = "400,360,\"ICON\",\"NAME\",\"CMD\",0\r\n";
const std::string kOtherRecord = "700,1,\"x\",\"y\",\"z\",0\r\n";
// A deleted record behind an end mark, longer than the new one.
const std::string kDeleted = "7000,1,\"" + std::string(60, 'x') + "\",\"old\",\"old\",0\r\n";

// Another program's write in one call, through a descriptor of its own.
void WriteAsAnotherProgram(const std::string& path, int flags, const std::string& bytes,
                           off_t offset = -1) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags);
  ASSERT_GE(fd, 0);
  const ssize_t put = offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                                 : ::pwrite(fd, bytes.data(), bytes.size(), offset);
  EXPECT_EQ(put, static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Runs `act` as another program at the Finish's flush of a number (from 1).
class ActingAtAFlushFileSystem : public platform::FileSystem {
 public:
  ActingAtAFlushFileSystem(int flush, std::function<void()> act)
      : flush_(flush), act_(std::move(act)) {}
  int Fsync(int fd) override {
    if (++flushes_ == flush_) {
      act_();
    }
    return FileSystem::Fsync(fd);
  }

 private:
  int flush_;
  std::function<void()> act_;
  int flushes_ = 0;
};

TEST(ListUnlockedWriters, ASaveInPlaceDuringTheCommitIsNeitherTornNorTakenForTheRecord) {
  // The shell saves the list in place (the icons moved, say) while a Finish commits: after the new
  // bytes went in behind their end mark, or after their first byte. Its save stays whole, and the
  // Finish, whose record is gone, says so.
  std::string saved = "210,989,\"a\",\"b\",\"c\",0\r\n";
  for (int i = 0; i < 5; ++i) {
    saved += "9000," + std::to_string(i) + ",\"their\",\"save\",\"x\",0\r\n";
  }
  for (const std::string& list : {kFirst, kFirst + "\x1A" + kDeleted}) {
    for (const int flush : {1, 2}) {
      const std::string where =
          std::to_string(list.size()) + " bytes, at flush " + std::to_string(flush);
      const TempDir dir;
      const std::string path = dir.File("desktop");
      WriteBytes(path, list);
      ActingAtAFlushFileSystem fs(flush, [&] { WriteAsAnotherProgram(path, O_TRUNC, saved); });
      const list_test::RunResult result = RunFinish(dir.Path(), fs);
      EXPECT_EQ(result.status, platform::kDeviceIoError) << where;
      EXPECT_EQ(result.report, platform::ErrorReport(platform::kDeviceIoError)) << where;
      EXPECT_EQ(ReadBytes(path), saved) << where;
    }
  }
}

// Another program appends a record without the lock right before the Finish's write, or at its
// flush; that flush then fails with an I/O error.
class AppendingAtAFailingWriteFileSystem : public platform::FileSystem {
 public:
  AppendingAtAFailingWriteFileSystem(std::string path, bool before_the_write)
      : path_(std::move(path)), before_the_write_(before_the_write) {}
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    if (before_the_write_) {
      Append();
    }
    return FileSystem::Write(fd, buffer, count);
  }
  int Fsync(int fd) override {
    if (appended_ || !before_the_write_) {
      Append();
      errno = EIO;
      return -1;
    }
    return FileSystem::Fsync(fd);
  }

 private:
  void Append() {
    if (!appended_) {
      appended_ = true;
      WriteAsAnotherProgram(path_, O_APPEND, kOtherRecord);
    }
  }
  std::string path_;
  bool before_the_write_;
  bool appended_ = false;
};

TEST(ListUnlockedWriters, AFailingWriteNeverCutsARecordThatAnotherProgramAppended) {
  for (const bool before_the_write : {true, false}) {
    const char* name = before_the_write ? "appended before the write" : "appended after it";
    const TempDir dir;
    const std::string path = dir.File("desktop");
    WriteBytes(path, kFirst);
    AppendingAtAFailingWriteFileSystem fs(path, before_the_write);
    EXPECT_EQ(RunFinish(dir.Path(), fs).status, platform::kDeviceIoError) << name;
    const std::string after = ReadBytes(path).value_or("");
    EXPECT_NE(after.find(kOtherRecord), std::string::npos) << name << ": " << after;
    if (before_the_write) {
      // Only the new bytes are taken back, from after the other record.
      EXPECT_EQ(after, kFirst + kOtherRecord) << name;
    } else {
      // The file no longer ends where the failed write left it: nothing is cut, and the new
      // bytes stay unread behind their end mark.
      EXPECT_TRUE(ReadsAs(path, kFirst)) << name;
    }
  }
}

TEST(ListUnlockedWriters, ALineAppendedBehindAnEndMarkAtTheWriteNeverShowsAfterTheRecord) {
  // The list ends in an end mark; a `>>` appends a line behind it just before the record goes
  // over that mark. The line was never part of the list, and its rest stays behind the new mark.
  const std::string line = "8000,1,\"" + std::string(80, 'l') + "\",\"y\",\"z\",0\r\n";
  const TempDir dir;
  const std::string path = dir.File("desktop");
  WriteBytes(path, kFirst + "\x1A");
  AppendingAtTheWriteFileSystem fs(path, line);
  EXPECT_EQ(RunFinish(dir.Path(), fs).status, 0);
  EXPECT_TRUE(ReadsAs(path, kFirst + kRecord));
  EXPECT_EQ(RunFinish(dir.Path()).status, 0);
  EXPECT_TRUE(ReadsAs(path, kFirst + kRecord + kNextRecord));
}

// A file system whose times never move, as one with whole-second times within a second; another
// program rewrites the list in place, at the same length, as the append opens it.
class FrozenTimesFileSystem : public platform::FileSystem {
 public:
  FrozenTimesFileSystem(std::string path, std::string rewritten, off_t offset)
      : path_(std::move(path)), rewritten_(std::move(rewritten)), offset_(offset) {}
  int Fstat(int fd, struct stat* status) override {
    return Frozen(FileSystem::Fstat(fd, status), status);
  }
  int Stat(const char* path, struct stat* status) override {
    return Frozen(FileSystem::Stat(path, status), status);
  }
  int Open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_ACCMODE) == O_RDWR && !rewritten_.empty()) {
      WriteAsAnotherProgram(path_, 0, rewritten_, offset_);
      rewritten_.clear();
    }
    return FileSystem::Open(path, flags, mode);
  }

 private:
  static int Frozen(int result, struct stat* status) {
    status->st_mtim = timespec{1'000'000'000, 0};
    status->st_ctim = timespec{1'000'000'000, 0};
    return result;
  }
  std::string path_;
  std::string rewritten_;
  off_t offset_;
};

TEST(ListUnlockedWriters, ARewriteInPlaceOfTheSameLengthIsSeenWhateverTheTimes) {
  // The last record's first number changes between the reading and the write: the record must
  // chain on the new one, so the list is read again. Before it, nothing or records that put the
  // last one across the reading's 64 KB chunks.
  std::string records;
  for (int i = 0; i < 2; ++i) {
    records += "1,2,\"" + std::string(32745, 'f') + "\",\"b\",\"c\",0\r\n";
  }
  const std::string last = "200,999,\"a\",\"b\",\"c\",0\r\n";
  ASSERT_LT(records.size(), 65536u);
  ASSERT_GT(records.size() + last.size(), 65536u);
  for (const std::string& before : {std::string(), records}) {
    for (const std::string& tail : {std::string(), std::string("\x1A") + kDeleted}) {
      const std::string where = std::to_string(before.size()) + " bytes before, " +
                                std::to_string(tail.size()) + " after";
      const TempDir dir;
      const std::string path = dir.File("desktop");
      WriteBytes(path, before + last + tail);
      FrozenTimesFileSystem fs(path, "5", static_cast<off_t>(before.size()));
      EXPECT_EQ(RunFinish(dir.Path(), fs).status, 0) << where;
      EXPECT_TRUE(ReadsAs(path, before + "500,999,\"a\",\"b\",\"c\",0\r\n" +
                                    "600,560,\"ICON\",\"NAME\",\"CMD\",0\r\n"))
          << where;
    }
  }
}

// Runs `attack` over and over on another thread while `body` runs. The body holds `pause` while it
// looks at the list: a reading during another program's write may see part of it, which is no
// state that the list is left in.
void WhileAttacked(const std::function<void()>& attack,
                   const std::function<void(std::mutex& pause)>& body) {
  std::atomic<bool> stop{false};
  std::mutex pause;
  std::thread attacker([&] {
    while (!stop.load()) {
      {
        const std::lock_guard<std::mutex> attacking(pause);
        attack();
      }
      ::usleep(100);
    }
  });
  body(pause);
  stop = true;
  attacker.join();
}

constexpr int kNaturalRuns = 500;

TEST(ListUnlockedWriters, FinishesBesideAnUnlockedAppenderOnAListWithAnEndMark) {
  // Each Finish goes over the end mark while lines keep landing behind it.
  const TempDir dir;
  const std::string path = dir.File("desktop");
  WriteBytes(path, kFirst + "\x1A");
  const std::string line = "8000,1,\"" + std::string(80, 'l') + "\",\"y\",\"z\",0\r\n";
  WhileAttacked(
      [&] { WriteAsAnotherProgram(path, O_APPEND, line); },
      [&](std::mutex& pause) {
        for (int run = 0; run < kNaturalRuns; ++run) {
          ASSERT_EQ(RunFinish(dir.Path()).status, 0) << "run " << run;
          const std::lock_guard<std::mutex> looking(pause);
          const ListReading reading = list_test::ReadList(ReadBytes(path).value_or(""));
          ASSERT_EQ(reading.error, 0) << "run " << run;
          ASSERT_EQ(reading.records.size(), static_cast<size_t>(run + 2)) << "run " << run;
          ASSERT_EQ(reading.records.back().texts, (std::vector<std::string>{"ICON", "NAME", "CMD"}))
              << "run " << run;
        }
      });
}

TEST(ListUnlockedWriters, FinishesBesideAProgramThatSavesTheListInPlace) {
  // The list with an end mark and a deleted record behind it, saved in place again and again with
  // its icon moved. Whatever the moment, the list reads whole: the first record, as it was or as
  // saved, with or without the new record after it.
  const std::string list = kFirst + "\x1A" + kDeleted;
  const std::string saved = "210,989,\"a\",\"b\",\"c\",0\r\n\x1A" + kDeleted;
  const TempDir dir;
  const std::string path = dir.File("desktop");
  WriteBytes(path, list);  // there before the other program's first save
  WhileAttacked([&] { WriteAsAnotherProgram(path, 0, saved, 0); },
                [&](std::mutex& pause) {
                  for (int run = 0; run < kNaturalRuns; ++run) {
                    {
                      const std::lock_guard<std::mutex> starting(pause);
                      WriteBytes(path, list);
                    }
                    const int status = RunFinish(dir.Path()).status;
                    ASSERT_TRUE(status == 0 || status == platform::kDeviceIoError)
                        << "run " << run << ": " << status;
                    const std::lock_guard<std::mutex> looking(pause);
                    const ListReading reading = list_test::ReadList(ReadBytes(path).value_or(""));
                    ASSERT_EQ(reading.error, 0) << "run " << run;
                    ASSERT_GE(reading.records.size(), 1u) << "run " << run;
                    ASSERT_LE(reading.records.size(), 2u) << "run " << run;
                  }
                });
}

}  // namespace
