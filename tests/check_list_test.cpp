// "check" against "Finish": over the list shapes that the other list tests use, the check ends
// with the status a Finish on a copy ends with, and names the place where the exact reader
// stopped, worked out by hand for each shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_support.h"
#include "platform/null_host.h"
#include "platform/program_end.h"
#include "wizard/add_shortcut.h"
#include "wizard/check_list.h"

namespace {

using list_test::ReadBytes;
using list_test::TempDir;
using list_test::WorkingDirectory;
using list_test::WriteBytes;

std::string Record(const std::string& first, const std::string& second) {
  return first + "," + second + ",\"ICON\",\"NAME\",\"CMD\",0\r\n";
}

// Plain records, all alike but for their first integers; record `bad` (from 1) gets a 9 for the
// first digit of its second integer, 20000, which then no longer fits.
std::string LongList(int records, int bad) {
  std::string list;
  list.reserve(static_cast<size_t>(records) * 48);
  for (int i = 1; i <= records; ++i) {
    list += std::to_string(i % 10000) + (i == bad ? ",90000" : ",20000") +
            ",\"C:\\ICONS\\I.ICO\",\"Item\",\"C:\\APP.EXE\",0\r\n";
  }
  return list;
}

struct Shape {
  const char* name;
  std::string list;
  int status;
  // A readable list: its records and the last one's first integer.
  uint64_t records = 0;
  int16_t last_first = 0;
  // A broken one: the record and item being read, and the place.
  uint64_t record = 0;
  int item = 0;
  uint64_t line = 0, column = 0, offset = 0;
};

int FinishOnACopy(const std::string& list) {
  const TempDir folder;
  WriteBytes(folder.File("desktop"), list);
  const WorkingDirectory inside(folder.Path());
  platform::NullHost host;
  return wizard::AddShortcut(host, wizard::ShortcutTexts{"CMD", "NAME", "ICON"});
}

TEST(CheckList, EndsAsFinishDoesAndPointsWhereTheReadingStopped) {
  using platform::kInputPastEndOfFile;
  using platform::kOverflow;
  const std::string r1 = Record("100", "60");  // 30 bytes, the last a line feed
  const int long_records = 1'000'000, bad = 500'000;
  const std::string long_list = LongList(long_records, bad);
  const size_t bad_at = long_list.find(",90000") + 1;
  const size_t bad_line_start = long_list.rfind('\n', bad_at) + 1;
  const std::vector<Shape> cases = {
      {"empty", "", kInputPastEndOfFile, 0, 0, 1, 1, 1, 1, 0},
      // The blank line reads as a first integer 0; the second finds nothing.
      {"blank last line", r1 + "\r\n", kInputPastEndOfFile, 0, 0, 2, 2, 3, 1, 32},
      // The text runs to the end, line ends and all; the name finds nothing.
      {"unclosed quote", r1 + "3,4,\"abc,\r\n", kInputPastEndOfFile, 0, 0, 2, 4, 3, 1, 41},
      {"integer out of range", r1 + "7,70000,\"a\",\"b\",\"c\",0\r\n", kOverflow, 0, 0, 2, 2, 2, 3,
       32},
      {"end mark after the last record", r1 + Record("7", "8") + "\x1A" + "garbage,,\r\n", 0, 2, 7},
      {"end mark inside a record", r1 + "5,6,\"a\x1A\",\"b\",\"c\",0\r\n", kInputPastEndOfFile, 0,
       0, 2, 4, 2, 7, 36},
      {"no final CR LF", r1 + "5,6,\"a\",\"b\",\"c\",0", 0, 2, 5},
      {"a comma at the end", r1 + "5,6,\"a\",\"b\",\"c\",0,", 0, 2, 5},
      {"bare line feeds", "1,2,\"a\",\"b\",\"c\",0\n5,6,\"a\",\"b\",\"c\",0\n", 0, 2, 5},
      {"bare line feeds, then out of range", "1,2,\"a\",\"b\",\"c\",0\n-40000,6,a,b,c,0\n",
       kOverflow, 0, 0, 2, 1, 2, 1, 18},
      // A line feed inside a plain record's text is a line of its own.
      {"a line feed inside a text", "1,2,\"a\nb\",\"b\",\"c\",0\r\n  99999,1,a,b,c,0\r\n",
       kOverflow, 0, 0, 2, 1, 3, 3, 23},
      {"1,000,000 records, one bad byte in the middle", long_list, kOverflow, 0, 0, bad, 2, bad,
       bad_at - bad_line_start + 1, bad_at},
      {"1,000,000 records", LongList(long_records, 0), 0, long_records, long_records % 10000},
  };
  for (const Shape& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir folder;
    WriteBytes(folder.File("desktop"), c.list);
    wizard::ListCheck check;
    {
      const WorkingDirectory inside(folder.Path());
      check = wizard::CheckList();
    }
    EXPECT_EQ(check.status, c.status);
    EXPECT_EQ(check.status, FinishOnACopy(c.list));
    EXPECT_EQ(ReadBytes(folder.File("desktop")), c.list) << "check wrote to the list";
    if (c.status == 0) {
      EXPECT_FALSE(check.failed_reading);
      EXPECT_EQ(check.records, c.records);
      EXPECT_EQ(check.last_first_integer, c.last_first);
      continue;
    }
    EXPECT_TRUE(check.failed_reading);
    EXPECT_EQ(check.record, c.record);
    EXPECT_EQ(check.item, c.item);
    EXPECT_EQ(check.place.line, c.line);
    EXPECT_EQ(check.place.column, c.column);
    EXPECT_EQ(check.place.offset, c.offset);
  }
}

// The lines a person reads: the link form first, then the record and the line with a mark under
// the column, control bytes shown and a long line cut around the column.
TEST(CheckList, ShowsTheLineWithTheColumnMarked) {
  struct Case {
    const char* name;
    std::string list;
    std::string expected;  // after "PATH"
  };
  const std::string x100(100, 'x'), x30(30, 'x');
  const std::vector<Case> cases = {
      {"a short line", "1,2,\"a\",\"b\",\"c\",0\r\n7,70000,\"a\"\r\n",
       ":2:3: Overflow (error 6)\n"
       "  reading record 2, its second integer (item 2 of 6); line 2, column 3, byte 22 of the "
       "list\n"
       "  2 | 7,70000,\"a\"\\r\\n\n"
       "    |   ^\n"},
      {"control bytes before the column", "1,2,\"a\",\"b\",\"c\",0\r\n\t,99999\r\n",
       ":2:3: Overflow (error 6)\n"
       "  reading record 2, its second integer (item 2 of 6); line 2, column 3, byte 22 of the "
       "list\n"
       "  2 | \\t,99999\\r\\n\n"
       "    |    ^\n"},
      // 40 bytes before the column and 76 in all.
      {"a long line", "1,2,\"" + x100 + "\",\"b\",\"c\",99999," + x100 + "\r\n",
       ":1:116: Overflow (error 6)\n"
       "  reading record 1, its last integer (item 6 of 6); line 1, column 116, byte 116 of the "
       "list\n"
       "  1 | ..." +
           x30 + "\",\"b\",\"c\",99999," + x30 + "...\n" + "    | " + std::string(43, ' ') + "^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir folder;
    WriteBytes(folder.File("desktop"), c.list);
    const WorkingDirectory inside(folder.Path());
    const wizard::ListCheck check = wizard::CheckList();
    const std::string path = folder.File("desktop");
    EXPECT_EQ(wizard::CheckFailure(check, "shortcut-wizard check", path), path + c.expected);
  }
}

}  // namespace
