// WriteShortcut end to end: the wizard driven to "Finish" in this process on a list in a
// temporary folder.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "list_support.h"
#include "platform/program_end.h"

namespace {

using list_test::ReadBytes;
using list_test::RunFinish;
using list_test::TempDir;
using list_test::Texts;
using list_test::WriteBytes;

const std::string kCtrlZ(1, '\x1A');
const std::string kNewRecord = "\"ICON\",\"NAME\",\"CMD\",0\r\n";

std::string Record(const std::string& first, const std::string& second) {
  return first + "," + second + "," + kNewRecord;
}

size_t OpenDescriptors() {
  size_t count = 0;
  DIR* fds = ::opendir("/proc/self/fd");
  while (fds != nullptr && ::readdir(fds) != nullptr) {
    ++count;
  }
  if (fds != nullptr) {
    ::closedir(fds);
  }
  return count;
}

struct AppendCase {
  const char* name;
  std::string before;
  std::string after;
};

// `list` with `bytes` written over it from `at` on.
std::string Overwritten(std::string list, size_t at, const std::string& bytes) {
  list.resize(std::max(list.size(), at + bytes.size()));
  return list.replace(at, bytes.size(), bytes);
}

TEST(WriteShortcut, AppendsTheRecordBuiltFromTheLastOne) {
  const std::string first = "200,999,\"a\",\"b\",\"c\",0\r\n";
  const std::string garbage(300, 'g');
  // Over an end mark, the record and an end mark after it: what lay behind the old one stays
  // unread.
  const std::string marked = Record("300", "260") + kCtrlZ;
  const std::string far =
      first + kCtrlZ + "7000,1,\"\",\"\",\"\",0\r\n" + garbage + kCtrlZ + garbage;
  const std::string right_after = "200,1,\"a\",\"b\",\"c\",0" + kCtrlZ + garbage;
  const std::vector<AppendCase> cases = {
      {"one record", first, first + Record("300", "260")},
      {"the last of several counts", "5,5,\"\",\"\",\"\",0\r\n" + first,
       "5,5,\"\",\"\",\"\",0\r\n" + first + Record("300", "260")},
      {"wrap-around", "32700,0,\"a\",\"b\",\"c\",0\r\n",
       "32700,0,\"a\",\"b\",\"c\",0\r\n" + Record("-32736", "32760")},
      {"the top", "32767,0,\"\",\"\",\"\",0\r\n",
       "32767,0,\"\",\"\",\"\",0\r\n" + Record("-32669", "-32709")},
      {"the bottom", "-32768,0,\"\",\"\",\"\",0\r\n",
       "-32768,0,\"\",\"\",\"\",0\r\n" + Record("-32668", "-32708")},
      {"a last line without a line end gets one", "200,1,\"a\",\"b\",\"c\",0",
       "200,1,\"a\",\"b\",\"c\",0\r\n" + Record("300", "260")},
      {"a line feed alone ends the last line", "200,1,\"a\",\"b\",\"c\",0\n",
       "200,1,\"a\",\"b\",\"c\",0\n" + Record("300", "260")},
      {"a carriage return alone ends the last line", "200,1,\"a\",\"b\",\"c\",0\r",
       "200,1,\"a\",\"b\",\"c\",0\r" + Record("300", "260")},
      {"over an end mark at the end", first + kCtrlZ, first + marked},
      {"over 48 13 10 26", "200,1,\"\",\"\",\"\",0\r\n" + kCtrlZ,
       "200,1,\"\",\"\",\"\",0\r\n" + marked},
      {"over an end mark with a little after it", first + kCtrlZ + "xy", first + marked},
      {"over an end mark with a long tail", first + kCtrlZ + garbage,
       Overwritten(first + kCtrlZ + garbage, first.size(), marked)},
      {"over the first end mark, far from the end", far, Overwritten(far, first.size(), marked)},
      {"an end mark right after the last item", right_after,
       Overwritten(right_after, right_after.find(kCtrlZ), "\r\n" + marked)},
  };
  for (const AppendCase& test : cases) {
    const TempDir dir;
    WriteBytes(dir.File("desktop"), test.before);
    const size_t descriptors = OpenDescriptors();
    const list_test::RunResult result = RunFinish(dir.Path());
    EXPECT_EQ(result.status, 0) << test.name;
    EXPECT_EQ(result.report, "") << test.name;
    EXPECT_EQ(ReadBytes(dir.File("desktop")), test.after) << test.name;
    EXPECT_EQ(OpenDescriptors(), descriptors) << test.name << ": a descriptor was left open";
  }
}

TEST(WriteShortcut, WritesTheTextsAsTyped) {
  struct TextCase {
    Texts texts;
    std::string record;
  };
  const std::vector<TextCase> cases = {
      {{"", "", ""}, "300,260,\"shortcut\",\"\",\"\",0\r\n"},
      {{"C:\\GAMES\\RUN.EXE /A,B", "My game", "   "},
       "300,260,\"   \",\"My game\",\"C:\\GAMES\\RUN.EXE /A,B\",0\r\n"},
  };
  for (const TextCase& test : cases) {
    const TempDir dir;
    const std::string before = "200,999,\"a\",\"b\",\"c\",0\r\n";
    WriteBytes(dir.File("desktop"), before);
    EXPECT_EQ(RunFinish(dir.Path(), platform::PosixFileSystem(), test.texts).status, 0);
    EXPECT_EQ(ReadBytes(dir.File("desktop")), before + test.record);
  }
}

TEST(WriteShortcut, ReadsItsOwnRecordsBack) {
  // A comma in a text must not put the next run's reading out of step.
  const TempDir dir;
  WriteBytes(dir.File("desktop"), "200,999,\"a\",\"b\",\"c\",0\r\n");
  const Texts texts{"RUN A,B,C", "x,y", "i,j"};
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(RunFinish(dir.Path(), platform::PosixFileSystem(), texts).status, 0);
  }
  const std::string record = ",\"i,j\",\"x,y\",\"RUN A,B,C\",0\r\n";
  EXPECT_EQ(ReadBytes(dir.File("desktop")), "200,999,\"a\",\"b\",\"c\",0\r\n300,260" + record +
                                                "400,360" + record + "500,460" + record);
}

struct ErrorCase {
  const char* name;
  std::string list;
  int error;
};

TEST(WriteShortcut, LeavesTheListAsItWasOnEveryReadingError) {
  const std::string record = "200,999,\"a\",\"b\",\"c\",0\r\n";
  const std::vector<ErrorCase> cases = {
      {"empty", "", platform::kInputPastEndOfFile},
      {"an end mark first", kCtrlZ + record, platform::kInputPastEndOfFile},
      {"ends inside a record", record + "300,1,\"x\"\r\n", platform::kInputPastEndOfFile},
      {"an empty line after the last record", record + "\r\n", platform::kInputPastEndOfFile},
      {"blanks and a line end after the last record", record + "   \r\n",
       platform::kInputPastEndOfFile},
      {"an integer out of range", "40000,1,\"a\",\"b\",\"c\",0\r\n", platform::kOverflow},
      {"a text too long", "1,2,\"" + std::string(40000, 't') + "\",\"\",\"\",0\r\n",
       platform::kOutOfStringSpace},
  };
  for (const ErrorCase& test : cases) {
    const TempDir dir;
    WriteBytes(dir.File("desktop"), test.list);
    const size_t descriptors = OpenDescriptors();
    const list_test::RunResult result = RunFinish(dir.Path());
    EXPECT_EQ(result.status, test.error) << test.name;
    EXPECT_EQ(result.report, platform::ErrorReport(test.error)) << test.name;
    EXPECT_EQ(ReadBytes(dir.File("desktop")), test.list) << test.name;
    EXPECT_EQ(OpenDescriptors(), descriptors) << test.name << ": a descriptor was left open";
  }
}

TEST(WriteShortcut, NeverCreatesTheList) {
  const TempDir dir;
  const list_test::RunResult result = RunFinish(dir.Path());
  EXPECT_EQ(result.status, platform::kFileNotFound);
  EXPECT_EQ(result.report, platform::ErrorReport(platform::kFileNotFound));
  EXPECT_FALSE(ReadBytes(dir.File("desktop")).has_value());
}

TEST(WriteShortcut, RefusesADirectoryNamedDesktop) {
  const TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("desktop").c_str(), 0755), 0);
  WriteBytes(dir.File("desktop/inside"), "1,2,\"\",\"\",\"\",0\r\n");
  const list_test::RunResult result = RunFinish(dir.Path());
  EXPECT_EQ(result.status, platform::kPathFileAccessError);
  EXPECT_EQ(result.report, platform::ErrorReport(platform::kPathFileAccessError));
  EXPECT_EQ(ReadBytes(dir.File("desktop/inside")), "1,2,\"\",\"\",\"\",0\r\n");
}

TEST(WriteShortcut, AppendsThroughASymbolicLinkAndKeepsTheLink) {
  const TempDir dir;
  const std::string before = "200,999,\"a\",\"b\",\"c\",0\r\n";
  ASSERT_EQ(::mkdir(dir.File("lists").c_str(), 0755), 0);
  WriteBytes(dir.File("lists/real"), before);
  ASSERT_EQ(::symlink("lists/real", dir.File("desktop").c_str()), 0);
  struct stat target_before {};
  ASSERT_EQ(::stat(dir.File("lists/real").c_str(), &target_before), 0);

  EXPECT_EQ(RunFinish(dir.Path()).status, 0);
  struct stat link {};
  ASSERT_EQ(::lstat(dir.File("desktop").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  struct stat target_after {};
  ASSERT_EQ(::stat(dir.File("lists/real").c_str(), &target_after), 0);
  EXPECT_EQ(target_after.st_ino, target_before.st_ino) << "the list was replaced";
  EXPECT_EQ(target_after.st_mode, target_before.st_mode);
  EXPECT_EQ(ReadBytes(dir.File("lists/real")), before + Record("300", "260"));
}

TEST(WriteShortcut, ReportsBrokenLinksAsMissing) {
  struct LinkCase {
    const char* name;
    const char* target;
  };
  for (const LinkCase& test :
       {LinkCase{"dangling", "nowhere/list"}, LinkCase{"to itself", "desktop"},
        LinkCase{"through a file", "plain/list"}}) {
    const TempDir dir;
    WriteBytes(dir.File("plain"), "not a folder");
    ASSERT_EQ(::symlink(test.target, dir.File("desktop").c_str()), 0);
    EXPECT_EQ(RunFinish(dir.Path()).status, platform::kFileNotFound) << test.name;
    struct stat link {};
    ASSERT_EQ(::lstat(dir.File("desktop").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << test.name;
    EXPECT_FALSE(ReadBytes(dir.File("nowhere/list")).has_value()) << test.name;
    EXPECT_EQ(ReadBytes(dir.File("plain")), "not a folder") << test.name;
  }
}

}  // namespace
