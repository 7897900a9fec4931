// Lists that no wizard wrote: each gives the right last record or the right error, and an error
// leaves the list as it was. Only a regular file is a list.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "list_support.h"
#include "platform/program_end.h"

namespace {

using list_test::ReadBytes;
using list_test::RunFinish;
using list_test::TempDir;
using list_test::WriteBytes;

struct OddList {
  const char* name;
  std::string list;
  int status;
  std::string appended;  // what follows the list when it works: the new record, maybe a CR LF
};

std::string Record(int first, int second) {
  return std::to_string(first) + "," + std::to_string(second) + ",\"ICON\",\"NAME\",\"CMD\",0\r\n";
}

std::string ManyRecords(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    list += std::to_string(i % 30000) + ",1,\"C:\\ICONS\\" + std::to_string(i) +
            ".ICO\",\"Item\",\"C:\\APP.EXE\",0\r\n";
  }
  return list;
}

TEST(OddLists, GiveTheLastRecordOrTheRightError) {
  const std::string nul(1, '\0');
  const std::string megabyte(1 << 20, 'm');
  const std::vector<OddList> cases = {
      {"bytes 0 in texts and numbers", "200" + nul + ",1,a" + nul + "b,\"c" + nul + "d\",e,0\r\n",
       0, Record(300, 260)},
      {"lines ended by a carriage return alone", "1,2,\"a\",\"b\",\"c\",0\r500,1,a,b,c,0\r", 0,
       Record(600, 560)},
      {"lines ended by a line feed alone", "1,2,\"a\",\"b\",\"c\",0\n500,1,a,b,c,0\n", 0,
       Record(600, 560)},
      {"a record spread over lines", "1,2\r\n\"a\"\r\n\"b\",\"c\"\r\n0\r\n", 0, Record(101, 61)},
      {"blanks after the last item", "7,1,\"a\",\"b\",\"c\",0   \r\n", 0, Record(107, 67)},
      {"blanks after the last item and no line end", "7,1,\"a\",\"b\",\"c\",0   ", 0,
       "\r\n" + Record(107, 67)},
      {"a megabyte of blanks before the record", std::string(1 << 20, ' ') + "7,1,a,b,c,0\r\n", 0,
       Record(107, 67)},
      {"exponents and fractions", "1.5e2,2.5,\"a\",\"b\",\"c\",-0.4\r\n", 0, Record(250, 210)},
      {"hexadecimal and octal", "&H7FFF,&O17,\"a\",\"b\",\"c\",&H0\r\n", 0, Record(-32669, -32709)},
      {"a quoted number", "\"7\",1,\"a\",\"b\",\"c\",0\r\n", 0, Record(100, 60)},
      {"texts of high bytes", "-5,1,\"\xC3\xA9\xFF\",\"\x80\",\"\x7F\",0\r\n", 0, Record(95, 55)},
      {"100,000 records", ManyRecords(100000), 0, Record(10099, 10059)},
      {"a megabyte quoted text", "1,2,\"" + megabyte + "\",\"b\",\"c\",0\r\n",
       platform::kOutOfStringSpace, ""},
      {"a megabyte bare text", "1,2," + megabyte + ",\"b\",\"c\",0\r\n",
       platform::kOutOfStringSpace, ""},
      {"a megabyte of digits", std::string(1 << 20, '9') + ",2,\"a\",\"b\",\"c\",0\r\n",
       platform::kOverflow, ""},
      {"a quote never closed", "1,2,\"a\",\"b\",\"c\",0\r\n3,4,\"abc,\r\n",
       platform::kInputPastEndOfFile, ""},
      {"an end mark inside a quoted text",
       "1,2,\"a\x1A"
       "b\",\"b\",\"c\",0\r\n",
       platform::kInputPastEndOfFile, ""},
      {"seven items on a line", "1,2,\"a\",\"b\",\"c\",0,7\r\n", platform::kInputPastEndOfFile, ""},
      {"five items on a line", "1,2,\"a\",\"b\",0\r\n", platform::kInputPastEndOfFile, ""},
      {"a first integer out of range", "1,2,a,b,c,0\r\n32768,2,a,b,c,0\r\n", platform::kOverflow,
       ""},
      {"a last integer out of range", "1,2,a,b,c,-40000\r\n", platform::kOverflow, ""},
      {"only line ends", "\r\n\r\n\r\n", platform::kInputPastEndOfFile, ""},
      {"only blanks", "      ", platform::kInputPastEndOfFile, ""},
  };
  for (const OddList& test : cases) {
    const TempDir dir;
    WriteBytes(dir.File("desktop"), test.list);
    const list_test::RunResult result = RunFinish(dir.Path());
    EXPECT_EQ(result.status, test.status) << test.name;
    EXPECT_EQ(ReadBytes(dir.File("desktop")), test.list + test.appended) << test.name;
  }
}

TEST(OddLists, AListEndingInACommaTakesTwoFinishesInARow) {
  // The comma already separates the record from the item before it; a line end there would read
  // as one more, empty item and put every later reading out of step.
  const std::string record = "200,999,\"a\",\"b\",\"c\",0,";
  for (const std::string& after : {std::string(), std::string("\x1A") + std::string(100, 't')}) {
    const TempDir dir;
    WriteBytes(dir.File("desktop"), record + after);
    EXPECT_EQ(RunFinish(dir.Path()).status, 0);
    EXPECT_EQ(RunFinish(dir.Path()).status, 0);
    EXPECT_TRUE(
        list_test::ReadsAs(dir.File("desktop"), record + Record(300, 260) + Record(400, 360)))
        << after.size() << " bytes after the comma";
  }
}

// Makes a Unix socket file at `path`; opening one fails.
void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

TEST(OddLists, APipeADeviceOrASocketEndsAtOnceWithPathFileAccessError) {
  struct OddFile {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  // A link to an endless device once read for ever while holding the lock, and a named pipe can
  // block an open or a read.
  const std::vector<OddFile> cases = {
      {"a link to /dev/zero",
       [](const std::string& path) { ::symlink("/dev/zero", path.c_str()); }},
      {"a link to /dev/null",
       [](const std::string& path) { ::symlink("/dev/null", path.c_str()); }},
      {"a named pipe", [](const std::string& path) { ::mkfifo(path.c_str(), 0644); }},
      {"a socket", MakeSocket},
  };
  for (const OddFile& test : cases) {
    const TempDir dir;
    WriteBytes(dir.File("finish.script"), list_test::FinishScript());
    test.make(dir.File("desktop"));
    struct stat before {};
    ASSERT_EQ(::lstat(dir.File("desktop").c_str(), &before), 0) << test.name;
    // A hang is killed at the limit, which only a run that blocks or reads for ever reaches.
    ChildProcess child =
        list_test::StartProgram(dir.Path(), list_test::ReplayCommand("finish.script"));
    EXPECT_EQ(child.WaitForExit(MillisecondsFromNow(5000)),
              std::optional<int>(platform::kPathFileAccessError))
        << test.name;
    child.Signal(SIGKILL);
    child.Wait();
    struct stat after {};
    ASSERT_EQ(::lstat(dir.File("desktop").c_str(), &after), 0) << test.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << test.name;
    EXPECT_EQ(after.st_ino, before.st_ino) << test.name;
  }
}

// Reports the list as a file of another kind, and counts every write and cut.
class OtherKindFileSystem : public platform::FileSystem {
 public:
  explicit OtherKindFileSystem(mode_t kind) : kind_(kind) {}
  int changes = 0;
  int Fstat(int fd, struct stat* status) override {
    const int result = FileSystem::Fstat(fd, status);
    status->st_mode = (status->st_mode & ~S_IFMT) | kind_;
    return result;
  }
  ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset) override {
    ++changes;
    return FileSystem::Pwrite(fd, buffer, count, offset);
  }
  int Ftruncate(int fd, off_t length) override {
    ++changes;
    return FileSystem::Ftruncate(fd, length);
  }

 private:
  mode_t kind_;
};

TEST(OddLists, ADeviceOrAPipeIsNeverWritten) {
  // A block device's size reads as 0: a record would go over its first bytes.
  for (const mode_t kind : {S_IFBLK, S_IFCHR, S_IFIFO, S_IFSOCK, S_IFDIR}) {
    const TempDir dir;
    const std::string list = "200,999,\"a\",\"b\",\"c\",0\r\n";
    WriteBytes(dir.File("desktop"), list);
    OtherKindFileSystem fs(kind);
    const list_test::RunResult result = RunFinish(dir.Path(), fs);
    EXPECT_EQ(result.status, platform::kPathFileAccessError) << std::oct << kind;
    EXPECT_EQ(result.report, platform::ErrorReport(platform::kPathFileAccessError));
    EXPECT_EQ(fs.changes, 0) << std::oct << kind;
    EXPECT_EQ(ReadBytes(dir.File("desktop")), list) << std::oct << kind;
  }
}

}  // namespace
