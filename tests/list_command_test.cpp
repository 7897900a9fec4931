// "list" beside a program that appends without the lock: a record half written while the list is
// read makes the reading fail and start again once the record is whole. The records written out
// before are not written again, and none is lost, for people and for programs.
#include <sched.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "appending_file_system.h"
#include "list_support.h"
#include "wizard/list_records.h"

namespace {

using list_test::TempDir;
using list_test::WorkingDirectory;
using list_test::WriteBytes;

// Appends the first half of a record right before the second read of the reading, and the rest
// right before the next open, which is the reading's start again.
class AppendingInTwoHalvesFileSystem : public platform::FileSystem {
 public:
  AppendingInTwoHalvesFileSystem(std::string path, std::string first, std::string rest)
      : path_(std::move(path)), first_(std::move(first)), rest_(std::move(rest)) {}

  ssize_t Read(int fd, void* buffer, size_t count) override {
    if (++reads_ == 2) {
      list_test::AppendWithoutTheLock(path_, first_);
    }
    return FileSystem::Read(fd, buffer, count);
  }
  int Open(const char* path, int flags, mode_t mode) override {
    if (reads_ >= 2 && !whole_) {
      list_test::AppendWithoutTheLock(path_, rest_);
      whole_ = true;
    }
    return FileSystem::Open(path, flags, mode);
  }
  // The reading started again after the first half.
  bool Whole() const { return whole_; }

 private:
  std::string path_, first_, rest_;
  int reads_ = 0;
  bool whole_ = false;
};

// Keeps this thread on one processor while it lives: list then writes without a thread of its own.
class OnOneProcessor {
 public:
  OnOneProcessor() {
    ::sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    EXPECT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  }
  ~OnOneProcessor() { ::sched_setaffinity(0, sizeof before_, &before_); }
  OnOneProcessor(const OnOneProcessor&) = delete;
  OnOneProcessor& operator=(const OnOneProcessor&) = delete;

 private:
  cpu_set_t before_{};
};

// The command's standard output, and its status.
std::pair<std::string, int> List(bool json, platform::FileSystem& fs) {
  std::ostringstream out;
  std::streambuf* const previous = std::cout.rdbuf(out.rdbuf());
  const int status = wizard::RunListCommand("shortcut-wizard list", json, fs);
  std::cout.rdbuf(previous);
  return {out.str(), status};
}

TEST(ListCommandBesideAppenders, AReadingThatStartsAgainWritesNoRecordTwiceAndLosesNone) {
  // Long enough that blocks of the answer go out before the reading meets the half record; now
  // and then a record that is read item by item (a bare name), between those passed over at once.
  std::string list;
  for (int i = 0; i < 6000; ++i) {
    const std::string name = "Item " + std::to_string(i);
    list += std::to_string(100 + i % 3000) + ",60,\"C:\\ICONS\\I" + std::to_string(i) + ".ICO\"," +
            (i % 700 == 350 ? name : "\"" + name + "\"") + ",\"C:\\BIN\\T.EXE\",0\r\n";
  }
  const std::string half = "7000,6960,\"C:\\ICONS\\NEW.ICO\",\"New";
  const std::string rest = "\",\"C:\\NEW.EXE\",0\r\n";
  for (const auto& [json, one_processor] :
       {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
    SCOPED_TRACE(std::string(json ? "--json" : "columns") +
                 (one_processor ? ", on one processor" : ""));
    const std::optional<OnOneProcessor> pinned =
        one_processor ? std::make_optional<OnOneProcessor>() : std::nullopt;
    const TempDir dir;
    const std::string path = dir.File("desktop");
    const WorkingDirectory inside(dir.Path());
    WriteBytes(path, list);
    AppendingInTwoHalvesFileSystem fs(path, half, rest);
    const auto [out, status] = List(json, fs);
    ASSERT_TRUE(fs.Whole());
    EXPECT_EQ(status, 0);
    // What a reading of the whole list, undisturbed, writes: every record once, in order.
    platform::FileSystem undisturbed;
    const auto [expected, expected_status] = List(json, undisturbed);
    ASSERT_EQ(expected_status, 0);
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 6001 + (json ? 0 : 1));
    const std::string last_line = expected.substr(expected.rfind('\n', expected.size() - 2) + 1);
    EXPECT_NE(last_line.find(json ? "\"C:\\\\NEW.EXE\"" : "C:\\NEW.EXE"), std::string::npos)
        << last_line;
    EXPECT_EQ(out, expected);
    if (json) {
      // Every record once, in the order of the list: the lines 1 to 6001, one after another.
      uint64_t line = 0;
      for (size_t at = expected.find("{\"line\":"); at != std::string::npos;
           at = expected.find("{\"line\":", at + 1)) {
        ASSERT_EQ(std::stoull(expected.substr(at + 8, 12)), ++line);
      }
      EXPECT_EQ(line, 6001u);
    }
  }
}

}  // namespace
