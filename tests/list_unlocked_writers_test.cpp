// Other programs that write the list without taking either lock, at the moment of a Finish where
// it hurts most, and at each system call of a Finish in turn: their bytes are never cut or torn,
// no fragment of a record is ever read, and a Finish that ends with 0 had its record in.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "acting_at_a_call.h"
#include "appending_file_system.h"
#include "list_support.h"
#include "platform/program_end.h"

namespace {

using list_test::ActingAtACallFileSystem;
using list_test::AppendingAtTheWriteFileSystem;
using list_test::LastCallNamed;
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

// Another program appends at a chosen call (ActingAtACallFileSystem) while the Finish's flush of
// a number (from 1) fails with an I/O error after it did its work.
class AppendingBesideAFailingFlushFileSystem : public ActingAtACallFileSystem {
 public:
  AppendingBesideAFailingFlushFileSystem(int call, std::function<void()> act, int failing_flush)
      : ActingAtACallFileSystem(call, std::move(act)), failing_flush_(failing_flush) {}
  int Fsync(int fd) override {
    const int result = ActingAtACallFileSystem::Fsync(fd);
    if (++flushes_ == failing_flush_) {
      errno = EIO;
      return -1;
    }
    return result;
  }

 private:
  int failing_flush_;
  int flushes_ = 0;
};

TEST(ListUnlockedWriters, AFailingWriteNeverHidesOrCutsARecordThatAnotherProgramAppended) {
  // A `>>` appends a record at each call of a Finish in turn, while the flush of its staged bytes
  // or of its commit byte fails. The other record is never hidden behind the failed write's end
  // mark, so the next Finish chains on it instead of writing over it. On a list with an end mark
  // it went behind that mark, where it never counts. The one call where it is lost is the cut
  // that takes back the failed write: no call can cut only up to a length that is still the one
  // seen, so a record appended in that instant goes with the cut.
  struct Case {
    std::string list;
    std::string after_failure;
    std::string after_next_finish;
  };
  const std::vector<Case> cases = {
      {kFirst, kFirst + kOtherRecord,
       kFirst + kOtherRecord + "800,760,\"ICON\",\"NAME\",\"CMD\",0\r\n"},
      {kFirst + "\x1A" + kDeleted, kFirst, kFirst + kRecord},
  };
  for (const Case& test : cases) {
    for (const int flush : {1, 2}) {
      list_test::ForEachCall([&](int call) {
        const TempDir dir;
        const std::string path = dir.File("desktop");
        WriteBytes(path, test.list);
        AppendingBesideAFailingFlushFileSystem fs(
            call, [&] { WriteAsAnotherProgram(path, O_APPEND, kOtherRecord); }, flush);
        const int status = RunFinish(dir.Path(), fs).status;
        if (!fs.Acted()) {
          return false;
        }
        const std::string where = std::to_string(test.list.size()) + " bytes, flush " +
                                  std::to_string(flush) + " failing, " + fs.ActedBefore();
        EXPECT_EQ(status, platform::kDeviceIoError) << where;
        if (fs.Calls()[call - 1] == "ftruncate") {
          EXPECT_TRUE(ReadsAs(path, kFirst)) << where;
          return true;
        }
        EXPECT_TRUE(ReadsAs(path, test.after_failure)) << where;
        EXPECT_EQ(RunFinish(dir.Path()).status, 0) << where;
        EXPECT_TRUE(ReadsAs(path, test.after_next_finish)) << where;
        return true;
      });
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

TEST(ListUnlockedWriters, ALineAppendedBehindAnEndMarkAtAnyCallNeverCounts) {
  // A `>>` appends a line behind the list's end mark at each call of a Finish in turn: before the
  // reading, during it, between the staged write and the commit byte, after it. The line was never
  // part of the list, so the record always goes in over the mark, and the next Finish builds on it.
  const std::string line = "8000,1,\"" + std::string(80, 'l') + "\",\"y\",\"z\",0\r\n";
  list_test::ForEachCall([&](int call) {
    const TempDir dir;
    const std::string path = dir.File("desktop");
    WriteBytes(path, kFirst + "\x1A");
    ActingAtACallFileSystem fs(call, [&] { WriteAsAnotherProgram(path, O_APPEND, line); });
    const int status = RunFinish(dir.Path(), fs).status;
    if (!fs.Acted()) {
      return false;
    }
    EXPECT_EQ(status, 0) << fs.ActedBefore();
    EXPECT_TRUE(ReadsAs(path, kFirst + kRecord)) << fs.ActedBefore();
    EXPECT_EQ(RunFinish(dir.Path()).status, 0) << fs.ActedBefore();
    EXPECT_TRUE(ReadsAs(path, kFirst + kRecord + kNextRecord)) << fs.ActedBefore();
    return true;
  });
}

TEST(ListUnlockedWriters, BytesAppendedBeforeTheRecordThatItWouldNotReadAfterAreTakenBack) {
  // Another program appends after the Finish's last look and before its write, so that the
  // kernel puts the record after those bytes. Bytes that leave the record glued to the last item,
  // behind an empty line or after a record cut short would make it unreadable: it is taken back
  // and the status says it is not in, while the other program's bytes stay as it wrote them.
  const std::vector<std::pair<const char*, std::string>> appended = {
      {"a record without its line end", "700,1,\"x\",\"y\",\"z\",0"},
      {"an empty line", "\r\n"},
      {"a record cut short", "5000,1,\"A\"\r\n"},
  };
  for (const auto& [name, bytes] : appended) {
    const TempDir dir;
    const std::string path = dir.File("desktop");
    WriteBytes(path, kFirst);
    AppendingAtTheWriteFileSystem fs(path, bytes);
    EXPECT_EQ(RunFinish(dir.Path(), fs).status, platform::kDeviceIoError) << name;
    EXPECT_EQ(ReadBytes(path), kFirst + bytes) << name;
  }
}

TEST(ListUnlockedWriters, ASaveInPlaceAtAnyCallLeavesTheListWholeOrTheFinishFailing) {
  // Another program saves the list in place (truncates it and writes it again), at each call of a
  // Finish in turn: with the first record's icon moved at the same length, so that the save's end
  // mark lies where the staged bytes begin; or with the line end after the last record taken away
  // or added, which changes whether the record needs one first. Whatever the call, the status is
  // 0 or 57. 57 leaves the list reading as the save; 0 means the record is in and reads after the
  // first record as the file held it, chained on it, unless the save came after the Finish's
  // last read of the list, where it wrote over the record and no check could see it.
  //
  // One moment remains that nothing on this side of a program without a lock can close: a save
  // between the last look at the staged bytes and the write of the commit byte. That byte then
  // lands in the save (over its end mark, or past its end), the Finish sees its bytes gone and
  // says 57, but the list may no longer read. Its natural rate is measured by
  // scripts/measure-unlocked-saves, not here.
  const std::string first_unended = "200,999,\"a\",\"b\",\"c\",0";
  const std::string behind = "\x1A" + kDeleted;
  struct Case {
    const char* name;
    std::string list;
    std::string saved;
  };
  const std::vector<Case> cases = {
      {"icon moved", kFirst + behind, "210,989,\"a\",\"b\",\"c\",0\r\n" + behind},
      {"line end taken away", kFirst, first_unended},
      {"line end taken away before an end mark", kFirst + behind, first_unended + behind},
      {"line end added", first_unended, kFirst},
      {"line end added before an end mark", first_unended + behind, kFirst + behind},
  };
  for (const Case& test : cases) {
    const ListReading saved_reading = list_test::ReadList(test.saved);
    ASSERT_EQ(saved_reading.error, 0) << test.name;
    list_test::ForEachCall([&](int call) {
      const TempDir dir;
      const std::string path = dir.File("desktop");
      WriteBytes(path, test.list);
      ActingAtACallFileSystem fs(call, [&] { WriteAsAnotherProgram(path, O_TRUNC, test.saved); });
      const int status = RunFinish(dir.Path(), fs).status;
      if (!fs.Acted()) {
        return false;
      }
      const std::string where = std::string(test.name) + ", " + fs.ActedBefore();
      EXPECT_TRUE(status == 0 || status == platform::kDeviceIoError) << where << ": " << status;
      if (fs.Calls()[call - 1] == "pwrite 1" && call == LastCallNamed(fs.Calls(), "pwrite 1")) {
        EXPECT_EQ(status, platform::kDeviceIoError) << where;
        return true;
      }
      const std::string after = ReadBytes(path).value_or("");
      const ListReading reading = list_test::ReadList(after);
      EXPECT_EQ(reading.error, 0) << where << ": " << after;
      if (status != 0) {
        EXPECT_TRUE(ReadsAs(path, test.saved)) << where;
      } else if (reading.records.size() == 1) {
        EXPECT_TRUE(ReadsAs(path, test.saved)) << where;
        EXPECT_GT(call, LastCallNamed(fs.Calls(), "pread")) << where;
      } else if (reading.records.size() != 2) {
        ADD_FAILURE() << where << ": " << reading.records.size() << " records in " << after;
      } else {
        EXPECT_EQ(reading.records[1].texts, (std::vector<std::string>{"ICON", "NAME", "CMD"}))
            << where;
        EXPECT_EQ(reading.records[1].integers.front(), reading.records[0].integers.front() + 100)
            << where;
      }
      return true;
    });
  }
}

}  // namespace
