// "add --once" and "add --dry-run" in this process: which lists already hold the record (and on
// which line), which do not, what a dry run would append, and that neither writes where it must
// not; two --once runs racing append one record.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_support.h"
#include "platform/null_host.h"
#include "platform/program_end.h"
#include "wizard/add_shortcut.h"

namespace {

using list_test::ReadBytes;
using list_test::TempDir;
using list_test::WorkingDirectory;
using list_test::WriteBytes;
using wizard::FinishOutcome;
using wizard::FinishRules;
using wizard::ShortcutTexts;

const ShortcutTexts kTexts{"C:\\TOOLS\\EDIT.EXE", "Editor", "C:\\ICONS\\EDIT.ICO"};
const std::string kHolding = "\"C:\\ICONS\\EDIT.ICO\",\"Editor\",\"C:\\TOOLS\\EDIT.EXE\",0\r\n";

std::string Record(int first, const std::string& texts_and_end) {
  return std::to_string(first) + ",60," + texts_and_end;
}

// Plain records that the fast path passes over, none of them the new record.
std::string Others(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    list += std::to_string(i % 20000) + ",60,\"C:\\ICONS\\I" + std::to_string(i % 900) +
            ".ICO\",\"Item\",\"C:\\BIN\\T.EXE\",0\r\n";
  }
  return list;
}

struct AddRun {
  int status;
  FinishOutcome outcome;
  std::string list_after;
};

AddRun AddIn(const std::string& list, const ShortcutTexts& texts, const FinishRules& rules) {
  const TempDir folder;
  WriteBytes(folder.File("desktop"), list);
  const WorkingDirectory inside(folder.Path());
  platform::NullHost host;
  AddRun run{0, {}, ""};
  run.status = wizard::AddShortcut(host, texts, rules, run.outcome);
  run.list_after = ReadBytes(folder.File("desktop")).value_or("(unreadable)");
  return run;
}

struct OnceCase {
  const char* name;
  std::string list;
  ShortcutTexts texts;
  int status;
  uint64_t held_at_line;  // 0: the record is appended (status 0) or nothing is (an error)
};

TEST(AddOnce, AppendsOnlyWhenNoRecordHoldsTheThreeTexts) {
  const std::string others = Others(100'000);  // several buffers of the reader
  const std::vector<OnceCase> cases = {
      {"present as the first record", Record(100, kHolding) + Others(3), kTexts, 0, 1},
      {"present in the middle of a long list", others + Record(7, kHolding) + others, kTexts, 0,
       100'001},
      {"present as the last record", Others(3) + Record(100, kHolding), kTexts, 0, 4},
      {"present twice: the first is named", Others(2) + Record(1, kHolding) + Record(2, kHolding),
       kTexts, 0, 3},
      {"present with bare texts and blanks",
       Others(2) + "5, 60 ,  C:\\ICONS\\EDIT.ICO  ,Editor,\"C:\\TOOLS\\EDIT.EXE\",0\r\n", kTexts, 0,
       3},
      {"present after a text with a line feed in it",
       "1,2,\"two\nlines\",\"b\",\"c\",0\r\n" + Record(100, kHolding), kTexts, 0, 3},
      {"the default icon for an empty one",
       Others(2) + Record(9, "\"shortcut\",\"Ed\",\"E\",0\r\n"), ShortcutTexts{"E", "Ed", ""}, 0,
       3},
      {"same texts, another icon", others + Record(7, kHolding),
       ShortcutTexts{kTexts.command_line, kTexts.shortcut_name, "C:\\ICONS\\OTHER.ICO"}, 0, 0},
      {"a near miss: one character", others + Record(7, kHolding),
       ShortcutTexts{kTexts.command_line, "Editer", kTexts.icon_path}, 0, 0},
      {"a near miss: case", others + Record(7, kHolding),
       ShortcutTexts{"c:\\tools\\edit.exe", kTexts.shortcut_name, kTexts.icon_path}, 0, 0},
      {"the texts split over two records",
       "1,60,\"x\",\"x\",\"C:\\ICONS\\EDIT.ICO\",0\r\n2,60,\"Editor\",\"C:\\TOOLS\\EDIT.EXE\","
       "\"y\",0\r\n",
       kTexts, 0, 0},
      {"present, but the list ends inside a record", Record(100, kHolding) + "5,6,\"abc", kTexts,
       platform::kInputPastEndOfFile, 0},
      {"present, but a later integer is out of range",
       Record(100, kHolding) + others + "99999,1,a,b,c,0\r\n", kTexts, platform::kOverflow, 0},
  };
  for (const OnceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AddRun run = AddIn(c.list, c.texts, FinishRules{true, false});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.outcome.held_at_line, c.held_at_line);
    if (c.status == 0 && c.held_at_line == 0) {
      // Appended, as a plain add appends it.
      EXPECT_EQ(run.list_after, AddIn(c.list, c.texts, FinishRules{}).list_after);
      EXPECT_GT(run.list_after.size(), c.list.size());
    } else {
      EXPECT_EQ(run.list_after, c.list);
    }
  }
}

TEST(AddDryRun, PrintsTheRecordAndWritesNothing) {
  struct Case {
    const char* name;
    std::string list;
    bool once;
    int status;
    std::string record;
  };
  const std::vector<Case> cases = {
      {"after a record", Record(100, kHolding), false, 0,
       "200,160,\"C:\\ICONS\\EDIT.ICO\",\"Editor\",\"C:\\TOOLS\\EDIT.EXE\",0"},
      {"the record already there, without --once", Record(32700, kHolding), false, 0,
       "-32736,32760,\"C:\\ICONS\\EDIT.ICO\",\"Editor\",\"C:\\TOOLS\\EDIT.EXE\",0"},
      {"with --once, not there", Others(5), true, 0,
       "104,64,\"C:\\ICONS\\EDIT.ICO\",\"Editor\",\"C:\\TOOLS\\EDIT.EXE\",0"},
      {"with --once, already there", Record(100, kHolding), true, 0, ""},
      {"an empty list", "", false, platform::kInputPastEndOfFile, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AddRun run = AddIn(c.list, kTexts, FinishRules{c.once, true});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.outcome.record, c.record);
    EXPECT_EQ(run.list_after, c.list);
  }
}

// Two runs let go at once, again and again: the lock spans each one's reading and its write, so
// the second always sees the first one's record.
TEST(AddOnce, TwoRunsRacingAppendOneRecord) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const TempDir folder;
    const std::string list = Others(20'000);
    WriteBytes(folder.File("desktop"), list);
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<ChildProcess> runs;
    for (int i = 0; i < 2; ++i) {
      ChildOptions options;
      options.gate = gate[0];
      options.folder = folder.Path();
      runs.push_back(ChildProcess::Fork(
          [] {
            platform::NullHost host;
            FinishOutcome outcome;
            return wizard::AddShortcut(host, kTexts, FinishRules{true, false}, outcome);
          },
          options));
    }
    ASSERT_EQ(::write(gate[1], "go", 2), 2);
    ::close(gate[0]);
    ::close(gate[1]);
    for (ChildProcess& run : runs) {
      EXPECT_EQ(run.Wait(), 0);
    }
    // The last of the others begins with 19999.
    EXPECT_EQ(ReadBytes(folder.File("desktop")), list + "20099,20059," + kHolding);
  }
}

}  // namespace
