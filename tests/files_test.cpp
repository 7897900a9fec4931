// The sequential file services on real files, and the operating system's errors through the
// seam.
#include "platform/files/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "list_support.h"
#include "platform/files/file_append.h"
#include "platform/headless/headless_host.h"
#include "platform/items/item_writer.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace {

using namespace platform;
using list_test::ReadBytes;
using list_test::TempDir;
using list_test::WriteBytes;

// A machine whose run-time errors are caught and counted instead of ending anything.
class FileServices {
 public:
  explicit FileServices(FileSystem& fs = PosixFileSystem())
      : host_({}, MakeOptions(report_)), machine_(host_, fs) {}
  Machine& machine() { return machine_; }
  // Runs `step`; returns the number of the run-time error that it ended with, or 0.
  int ErrorOf(const std::function<void(Machine&)>& step) {
    try {
      step(machine_);
    } catch (const ProgramEnd& end) {
      return end.kind == EndKind::kError ? end.error : -1;
    }
    return 0;
  }

 private:
  static headless::HeadlessOptions MakeOptions(std::ostringstream& report) {
    headless::HeadlessOptions options;
    options.report = &report;
    return options;
  }
  std::ostringstream report_;
  headless::HeadlessHost host_;
  Machine machine_;
};

TEST(ItemWriter, WritesItemsInDelimitedForm) {
  struct WriteCase {
    std::function<void(std::string&)> write;
    std::string bytes;
  };
  const std::vector<WriteCase> cases = {
      {[](std::string& out) {
         AppendIntegerItem(out, 150, false);
         AppendIntegerItem(out, -3, false);
         AppendStringItem(out, "ab", false);
         AppendIntegerItem(out, 0, true);
       },
       "150,-3,\"ab\",0\r\n"},
      {[](std::string& out) {
         AppendIntegerItem(out, -32768, false);
         AppendIntegerItem(out, 32767, true);
       },
       "-32768,32767\r\n"},
      {[](std::string& out) {
         AppendStringItem(out, "", false);
         AppendStringItem(out, "a,b", false);
         AppendStringItem(out, "say \"hi\"", true);
       },
       "\"\",\"a,b\",\"say \"hi\"\"\r\n"},
  };
  for (const WriteCase& test : cases) {
    std::string out;
    test.write(out);
    EXPECT_EQ(out, test.bytes);
  }
  std::string fifteen;
  cases[0].write(fifteen);
  EXPECT_EQ(fifteen.size(), 15u);
}

TEST(Files, ReadsBackWhatItWrote) {
  const TempDir dir;
  const std::string path = dir.File("list");
  WriteBytes(path, "1,2,\"\",\"\",\"\",0\r\n");
  FileServices files;
  const std::vector<int16_t> integers = {-32768, -1, 0, 7, 32767};
  const std::vector<std::string> texts = {"", "a,b", " spaced ", "C:\\X\\Y.EXE /Q", "\r\n"};
  ASSERT_EQ(files.ErrorOf([&](Machine& m) {
    OpenFile(m, path, 3, kAppendMode);
    for (size_t i = 0; i < integers.size(); ++i) {
      WriteIntegerItem(m, 3, integers[i], false);
      WriteStringItem(m, 3, texts[i], i + 1 == integers.size());
    }
    CloseFile(m, 3);
  }),
            0);
  std::vector<int16_t> integers_read(integers.size());
  std::vector<std::string> texts_read(texts.size());
  ASSERT_EQ(files.ErrorOf([&](Machine& m) {
    OpenFile(m, path, 1, kInputMode);
    for (int skip = 0; skip < 6; ++skip) {
      std::string item;
      ReadStringItem(m, 1, item);
    }
    for (size_t i = 0; i < integers.size(); ++i) {
      ReadIntegerItem(m, 1, integers_read[i]);
      ReadStringItem(m, 1, texts_read[i]);
    }
    EXPECT_EQ(AtEndOfFile(m, 1), -1);
    CloseFile(m, 1);
  }),
            0);
  EXPECT_EQ(integers_read, integers);
  EXPECT_EQ(texts_read, texts);
}

TEST(Files, SixItemLineThenTheEnd) {
  const TempDir dir;
  const std::string path = dir.File("list");
  WriteBytes(path, "300,40,\"a,b\",\"\",\"\",0\r\n");
  FileServices files;
  int16_t first = 0, second = 0, last = 1;
  std::string a, b, c;
  int16_t at_end = 0;
  ASSERT_EQ(files.ErrorOf([&](Machine& m) {
    OpenFile(m, path, 1, kInputMode);
    ReadIntegerItem(m, 1, first);
    ReadIntegerItem(m, 1, second);
    ReadStringItem(m, 1, a);
    ReadStringItem(m, 1, b);
    ReadStringItem(m, 1, c);
    ReadIntegerItem(m, 1, last);
    at_end = AtEndOfFile(m, 1);
  }),
            0);
  EXPECT_EQ(first, 300);
  EXPECT_EQ(second, 40);
  EXPECT_EQ(a, "a,b");
  EXPECT_EQ(b, "");
  EXPECT_EQ(c, "");
  EXPECT_EQ(last, 0);
  EXPECT_EQ(at_end, -1);
  // Reading on past the end.
  EXPECT_EQ(files.ErrorOf([&](Machine& m) { ReadIntegerItem(m, 1, first); }), kInputPastEndOfFile);
}

TEST(Files, EndOfFileBeforeAnEndMarkWithBytesAfterIt) {
  const TempDir dir;
  WriteBytes(dir.File("list"),
             "\x1A"
             "1,2\r\n");
  FileServices files;
  int16_t at_end = 0;
  ASSERT_EQ(files.ErrorOf([&](Machine& m) {
    OpenFile(m, dir.File("list"), 1, kInputMode);
    at_end = AtEndOfFile(m, 1);
  }),
            0);
  EXPECT_EQ(at_end, -1);
}

TEST(Files, RefusesMisusedFileNumbers) {
  const TempDir dir;
  const std::string path = dir.File("list");
  WriteBytes(path, "1\r\n");
  FileServices files;
  int16_t value = 0;
  std::string text;
  const std::vector<std::function<void(Machine&)>> misuses = {
      [&](Machine& m) { ReadIntegerItem(m, 1, value); },
      [&](Machine& m) { AtEndOfFile(m, 2); },
      [&](Machine& m) { WriteIntegerItem(m, 1, 5, true); },
      [&](Machine& m) { OpenFile(m, path, 0, kInputMode); },
      [&](Machine& m) { OpenFile(m, path, 256, kInputMode); },
      [&](Machine& m) { OpenFile(m, path, 1, 2); },
      [&](Machine& m) {
        OpenFile(m, path, 1, kInputMode);
        OpenFile(m, path, 1, kInputMode);
      },
      [&](Machine& m) {
        OpenFile(m, path, 1, kInputMode);
        WriteStringItem(m, 1, "x", true);
      },
      [&](Machine& m) {
        OpenFile(m, path, 1, kAppendMode);
        ReadStringItem(m, 1, text);
      },
  };
  for (size_t i = 0; i < misuses.size(); ++i) {
    EXPECT_EQ(files.ErrorOf(misuses[i]), kIllegalFunctionCall) << "misuse " << i;
    CloseAllFiles(files.machine());
  }
  EXPECT_EQ(files.ErrorOf([](Machine& m) { CloseFile(m, 9); }), 0);
  EXPECT_EQ(ReadBytes(path), "1\r\n");
}

TEST(Files, MapsOperatingSystemErrors) {
  const std::vector<std::pair<int, int>> table = {
      {ENOENT, kFileNotFound},
      {ENOTDIR, kFileNotFound},
      {ELOOP, kFileNotFound},
      {EMFILE, kFileNotFound},
      {ENFILE, kFileNotFound},
      {EACCES, kPathFileAccessError},
      {EISDIR, kPathFileAccessError},
      {EPERM, kPathFileAccessError},
      {ENXIO, kPathFileAccessError},
      {EROFS, kPermissionDenied},
      {ETXTBSY, kPermissionDenied},
      {ENOSPC, kDiskFull},
      {EFBIG, kDiskFull},
      {EDQUOT, kDiskFull},
      {EIO, kDeviceIoError},
      {ENAMETOOLONG, kDeviceIoError},
      {EWOULDBLOCK, kDeviceIoError},
      {0, kDeviceIoError},
  };
  for (const auto& [error, number] : table) {
    EXPECT_EQ(ErrorForErrno(error), number) << "errno " << error;
  }
}

// Fails the chosen call with the chosen errno.
class FailingFileSystem : public FileSystem {
 public:
  int open_error = 0;        // every open fails with it
  int read_write_error = 0;  // an open for reading and writing fails with it
  int read_error = 0;        // the second read fails with it
  int Open(const char* path, int flags, mode_t mode) override {
    if (open_error != 0 || (read_write_error != 0 && (flags & O_ACCMODE) == O_RDWR)) {
      errno = open_error != 0 ? open_error : read_write_error;
      return -1;
    }
    return FileSystem::Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, size_t count) override {
    if (read_error != 0 && ++reads_ == 2) {
      errno = read_error;
      return -1;
    }
    return FileSystem::Read(fd, buffer, count);
  }

 private:
  int reads_ = 0;
};

TEST(Files, ReportsFailingOpensAndReads) {
  const TempDir dir;
  const std::string path = dir.File("list");
  // Big enough to need a second read.
  std::string list;
  for (int i = 0; i < 20000; ++i) {
    list += "1,2,\"icon\",\"name\",\"command\",0\r\n";
  }
  WriteBytes(path, list);
  struct FailCase {
    int open_error = 0;
    int read_error = 0;
    int16_t mode = kInputMode;
    int number;
  };
  const std::vector<FailCase> cases = {
      {EMFILE, 0, kInputMode, kFileNotFound},        {ENFILE, 0, kInputMode, kFileNotFound},
      {EACCES, 0, kInputMode, kPathFileAccessError}, {EPERM, 0, kAppendMode, kPathFileAccessError},
      {EROFS, 0, kAppendMode, kPermissionDenied},    {ETXTBSY, 0, kAppendMode, kPermissionDenied},
      {EIO, 0, kInputMode, kDeviceIoError},          {0, EIO, kInputMode, kDeviceIoError},
      {0, EISDIR, kInputMode, kPathFileAccessError},
  };
  for (const FailCase& test : cases) {
    FailingFileSystem fs;
    fs.open_error = test.open_error;
    fs.read_error = test.read_error;
    FileServices files(fs);
    EXPECT_EQ(files.ErrorOf([&](Machine& m) {
      OpenFile(m, path, 1, test.mode);
      for (std::string item; AtEndOfFile(m, 1) == 0;) {
        ReadStringItem(m, 1, item);
      }
      CloseAllFiles(m);
    }),
              test.number)
        << "open errno " << test.open_error << ", read errno " << test.read_error;
    EXPECT_EQ(ReadBytes(path), list);
  }
}

TEST(Files, AppendsAtTheEndWhenTheFileCannotBeRead) {
  // Opened for writing only, the end mark cannot be sought: the bytes go at the end.
  const TempDir dir;
  const std::string path = dir.File("list");
  WriteBytes(path, "1,2\r\n\x1A");
  FailingFileSystem fs;
  fs.read_write_error = EACCES;
  FileServices files(fs);
  EXPECT_EQ(files.ErrorOf([&](Machine& m) {
    OpenFile(m, path, 1, kAppendMode);
    WriteIntegerItem(m, 1, 3, true);
    CloseFile(m, 1);
  }),
            0);
  EXPECT_EQ(ReadBytes(path),
            "1,2\r\n\x1A"
            "3\r\n");
}

TEST(Files, AppendNeverCreatesAFile) {
  const TempDir dir;
  FileServices files;
  EXPECT_EQ(files.ErrorOf([&](Machine& m) { OpenFile(m, dir.File("list"), 1, kAppendMode); }),
            kFileNotFound);
  EXPECT_FALSE(ReadBytes(dir.File("list")).has_value());
}

TEST(Files, EndingTheProgramWritesOutAnOpenAppend) {
  const TempDir dir;
  WriteBytes(dir.File("list"), "1\r\n");
  FileServices files;
  EXPECT_EQ(files.ErrorOf([&](Machine& m) {
    OpenFile(m, dir.File("list"), 2, kAppendMode);
    WriteIntegerItem(m, 2, 2, true);
    EndProgram(m);
  }),
            -1);
  EXPECT_EQ(ReadBytes(dir.File("list")), "1\r\n2\r\n");
}

TEST(Files, AnErrorAbandonsAnOpenAppend) {
  const TempDir dir;
  WriteBytes(dir.File("list"), "1\r\n");
  FileServices files;
  EXPECT_EQ(files.ErrorOf([&](Machine& m) {
    OpenFile(m, dir.File("list"), 2, kAppendMode);
    WriteIntegerItem(m, 2, 2, true);
    RunTimeError(m, kDeviceFault);
  }),
            kDeviceFault);
  EXPECT_EQ(ReadBytes(dir.File("list")), "1\r\n");
}

TEST(FileAppend, TrustsWhereAReaderFoundTheEndOnlyWhileTheFileIsUnchanged) {
  const TempDir dir;
  const std::string path = dir.File("list");
  WriteBytes(path, "1,2\r\n3,4\r\n\x1Axy");  // its end mark at 10
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct stat status {};
  ASSERT_EQ(::fstat(fd, &status), 0);
  // A reader that stopped at 5 of this very file: while nothing differs, the file is not searched.
  const StreamEnd read = SnapshotOf(status, 5);
  struct Difference {
    const char* name;
    std::function<void(StreamEnd&)> apply;
    uint64_t place;
  };
  const std::vector<Difference> cases = {
      {"none", [](StreamEnd&) {}, 5},
      {"the end not found", [](StreamEnd& end) { end.known = false; }, 10},
      {"another device", [](StreamEnd& end) { ++end.device; }, 10},
      {"another file", [](StreamEnd& end) { ++end.inode; }, 10},
      {"another length", [](StreamEnd& end) { ++end.size; }, 10},
      {"written a second apart", [](StreamEnd& end) { ++end.modified.tv_sec; }, 10},
      {"written a nanosecond apart", [](StreamEnd& end) { end.modified.tv_nsec ^= 1; }, 10},
      {"changed a second apart", [](StreamEnd& end) { ++end.changed.tv_sec; }, 10},
      {"changed a nanosecond apart", [](StreamEnd& end) { end.changed.tv_nsec ^= 1; }, 10},
  };
  for (const Difference& test : cases) {
    StreamEnd known = read;
    test.apply(known);
    AppendPlace place;
    ASSERT_EQ(FindAppendPlace(PosixFileSystem(), fd, status, true, known, place), 0) << test.name;
    EXPECT_EQ(place.offset, test.place) << test.name;
  }
  ::close(fd);
}

}  // namespace
