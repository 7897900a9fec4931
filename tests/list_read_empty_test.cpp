// A list that another program saves in place (cut to nothing, then written again) reads empty for
// a moment. "Finish", "add --once" and "check" read it again when it changed within the last
// second, and say at once that a list that is simply empty holds no record. The saver is put at
// the list's opens, and the clock that the file's times are measured against is the test's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "list_support.h"
#include "platform/error_numbers.h"
#include "platform/files/file_system.h"
#include "platform/null_host.h"
#include "wizard/add_shortcut.h"
#include "wizard/check_list.h"

namespace {

using list_test::ReadBytes;
using list_test::TempDir;
using list_test::WorkingDirectory;
using list_test::WriteBytes;

const std::string kSaved = "200,999,\"a\",\"b\",\"c\",0\r\n";
const std::string kRecord = "300,260,\"ICON\",\"NAME\",\"CMD\",0\r\n";

int64_t Nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

timespec FromNanoseconds(int64_t ns) {
  return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// The list's opens and the clock, as a program that saves the list in place meets them. With a
// saver, the list is cut to nothing at its first open and written whole again at the first open
// after a reading met it empty; without one the list is left alone. The wall clock reads
// `clock_ahead_ms` after the list's last change when the first reading starts, and a pause
// moves it on instead of sleeping.
class SavedInPlaceFileSystem : public platform::FileSystem {
 public:
  SavedInPlaceFileSystem(std::string path, bool saver, int64_t clock_ahead_ms)
      : path_(std::move(path)), saver_(saver), clock_ahead_ms_(clock_ahead_ms) {}

  int Open(const char* path, int flags, mode_t mode) override {
    if (std::string(path) == "desktop") {
      ++opens_;
      if (saver_ && opens_ == 1) {
        EXPECT_EQ(::truncate(path_.c_str(), 0), 0);
      }
      if (saver_ && met_empty_ && !written_) {
        written_ = true;
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, kSaved.data(), kSaved.size()), static_cast<ssize_t>(kSaved.size()));
        ::close(fd);
      }
      if (clock_ns_ == 0) {
        struct stat status {};
        EXPECT_EQ(::stat(path_.c_str(), &status), 0);
        clock_ns_ = std::max(Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)) +
                    clock_ahead_ms_ * 1'000'000;
      }
    }
    return FileSystem::Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, size_t count) override {
    const ssize_t got = FileSystem::Read(fd, buffer, count);
    met_empty_ = met_empty_ || (got == 0 && IsEmpty());
    return got;
  }
  ssize_t Pread(int fd, void* buffer, size_t count, off_t offset) override {
    const ssize_t got = FileSystem::Pread(fd, buffer, count, offset);
    met_empty_ = met_empty_ || (got == 0 && IsEmpty());
    return got;
  }
  void SleepMs(uint32_t ms) override {
    clock_ns_ += static_cast<int64_t>(ms) * 1'000'000;
    ++pauses_;
  }
  timespec RealTime() override { return FromNanoseconds(clock_ns_); }

  int opens() const { return opens_; }
  int pauses() const { return pauses_; }

 private:
  bool IsEmpty() const {
    struct stat status {};
    return ::stat(path_.c_str(), &status) == 0 && status.st_size == 0;
  }
  std::string path_;
  bool saver_;
  int64_t clock_ahead_ms_;
  int64_t clock_ns_ = 0;
  int opens_ = 0;
  int pauses_ = 0;
  bool met_empty_ = false;
  bool written_ = false;
};

// The three commands that read the list to its end, each run on the list in `folder` through
// `fs`: its status.
struct Command {
  const char* name;
  std::function<int(const std::string& folder, platform::FileSystem&)> run;
  bool appends;  // a run that works adds the record
  // Each reading opens the list for its lock and to read it; check also opens it for writing, as
  // a Finish would, to answer whether one would work.
  int opens_per_reading = 2;
};

std::vector<Command> Commands() {
  const wizard::ShortcutTexts texts{"CMD", "NAME", "ICON"};
  return {
      {"Finish",
       [](const std::string& folder, platform::FileSystem& fs) {
         return list_test::RunFinish(folder, fs).status;
       },
       true},
      {"add --once",
       [texts](const std::string& folder, platform::FileSystem& fs) {
         const WorkingDirectory inside(folder);
         platform::NullHost host;
         wizard::FinishRules rules;
         rules.once = true;
         wizard::FinishOutcome outcome;
         return wizard::AddShortcut(host, texts, rules, outcome, fs);
       },
       true},
      {"check",
       [](const std::string& folder, platform::FileSystem& fs) {
         const WorkingDirectory inside(folder);
         return wizard::CheckList(fs).status;
       },
       false, 3},
  };
}

TEST(ListReadEmpty, AListCaughtHalfSavedIsReadAgainAndTheCommandWorks) {
  for (const Command& command : Commands()) {
    const TempDir dir;
    const std::string path = dir.File("desktop");
    WriteBytes(path, kSaved);
    // The first reading starts 200 ms after the saver cut the list.
    SavedInPlaceFileSystem fs(path, true, 200);
    EXPECT_EQ(command.run(dir.Path(), fs), 0) << command.name;
    EXPECT_EQ(ReadBytes(path), command.appends ? kSaved + kRecord : kSaved) << command.name;
    EXPECT_EQ(fs.pauses(), 1) << command.name << ": read again once, after one pause";
  }
}

TEST(ListReadEmpty, AListThatIsSimplyEmptyHoldsNoRecordAtOnce) {
  struct Case {
    const char* name;
    int64_t clock_ahead_ms;  // how long before the reading the list last changed
    int64_t back_s;          // its modification time set back this far (utimensat)
    int expected_pauses;
  };
  const std::vector<Case> cases = {
      // Old: read once, no pause.
      {"changed an hour ago", 2000, 3600, 0},
      // A file time ahead of the clock by more than a second is no save under way either.
      {"its time well ahead of the clock", -5000, -3600, 0},
      // Emptied just now and left so: read again until its change is a second old.
      {"emptied 200 ms ago", 200, 0, 80},
  };
  for (const Command& command : Commands()) {
    for (const Case& test : cases) {
      const std::string where = std::string(command.name) + ", " + test.name;
      const TempDir dir;
      const std::string path = dir.File("desktop");
      WriteBytes(path, "");
      struct stat status {};
      ASSERT_EQ(::stat(path.c_str(), &status), 0);
      const timespec times[2] = {
          FromNanoseconds(Nanoseconds(status.st_atim) - test.back_s * 1'000'000'000),
          FromNanoseconds(Nanoseconds(status.st_mtim) - test.back_s * 1'000'000'000)};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
      SavedInPlaceFileSystem fs(path, false, test.clock_ahead_ms);
      EXPECT_EQ(command.run(dir.Path(), fs), platform::kInputPastEndOfFile) << where;
      EXPECT_EQ(ReadBytes(path), "") << where;
      EXPECT_EQ(fs.pauses(), test.expected_pauses) << where;
      EXPECT_EQ(fs.opens(), (test.expected_pauses + 1) * command.opens_per_reading) << where;
    }
  }
}

}  // namespace
