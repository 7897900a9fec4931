// "list", "remove" and the --json answers of "add" and "remove", run as their own processes:
// what each prints on stdout and stderr, its status, and the list it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_cases.h"
#include "platform/program_end.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kOld = "100,60,\"C:\\OLD\\OLD.ICO\",\"Old\",\"C:\\OLD\\OLD.EXE\",0\r\n";
// A name with byte 0x82 (an e with an acute accent on the PC) and a command with byte 1 in it.
const std::string kCafe =
    "200,160,\"shortcut\",\"Caf\x82\",\"A\x01"
    "B\",0\r\n";
const std::string kEdit2 = "200,160,\"shortcut\",\"Edit\",\"EDIT\",0\r\n";
const std::string kOther3 = "300,260,\"X\",\"Y\",\"Z\",0\r\n";
const std::string kEdit4 = "400,360,\"shortcut\",\"Edit\",\"EDIT\",0\r\n";
const std::string kBehind =
    "\x1A"
    "900,1,\"gone\",\"Edit\",\"EDIT\",0\r\n";

const std::string kOldJson =
    "{\"line\":1,\"first\":100,\"second\":60,\"icon\":\"C:\\\\OLD\\\\OLD.ICO\",\"name\":\"Old\","
    "\"command\":\"C:\\\\OLD\\\\OLD.EXE\",\"last\":0}";
const std::string kCafeJson =
    "{\"line\":2,\"first\":200,\"second\":160,\"icon\":\"shortcut\",\"name\":\"Caf\xC3\xA9\","
    "\"command\":\"A\\u0001B\",\"last\":0}";
std::string EditJson(int line, int first) {
  return "{\"line\":" + std::to_string(line) + ",\"first\":" + std::to_string(first) +
         ",\"second\":" + std::to_string(first - 40) +
         ",\"icon\":\"shortcut\",\"name\":\"Edit\",\"command\":\"EDIT\",\"last\":0}";
}

// A column of `width` characters and the blank after it: `text` holds `characters` of them.
std::string Column(const std::string& text, size_t characters, size_t width) {
  return text + std::string(characters < width ? width - characters + 1 : 1, ' ');
}
std::string Right(const std::string& text, size_t width) {
  return std::string(width - text.size(), ' ') + text;
}
// The columns: line 10 wide, the integers 6 (-32768), the icon path 100, the name 10 and the
// command line 100, as their fields take.
std::string Row(const std::string& line, const std::string& first, const std::string& second,
                const std::string& icon, size_t icon_chars, const std::string& name,
                size_t name_chars, const std::string& command, size_t command_chars,
                const std::string& last) {
  return Right(line, 10) + " " + Right(first, 6) + " " + Right(second, 6) + " " +
         Column(icon, icon_chars, 100) + Column(name, name_chars, 10) +
         Column(command, command_chars, 100) + Right(last, 6) + "\n";
}
const std::string kTitles =
    Row("LINE", "FIRST", "SECOND", "ICON", 4, "NAME", 4, "COMMAND", 7, "LAST");

const std::string kOverflowReport =
    "PATH:2:17: Overflow (error 6)\n"
    "  reading record 2, its last integer (item 6 of 6); line 2, column 17, byte 67 of the list\n"
    "  2 | 7,8,\"a\",\"b\",\"c\",-99999\\r\\n\n"
    "    |                 ^\n";

const std::vector<std::string> kRemoveEdit = {"remove", "--command", "EDIT", "--name", "Edit"};
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Each case, and no copy of the list left beside it.
void RunCases(const std::vector<CommandCase>& cases) {
  RunCommandCases(WIZARD_APP, cases, [](const TempDir& lists) {
    EXPECT_FALSE(fs::exists(lists / ".desktop.removing"));
  });
}

TEST(ListCommand, PrintsEveryRecordWithItsLineForPeopleAndForPrograms) {
  RunCases({
      {"columns, bytes shown as check shows them but those above 127",
       kOld + kCafe,
       {"list"},
       0,
       kTitles +
           Row("1", "100", "60", "C:\\OLD\\OLD.ICO", 14, "Old", 3, "C:\\OLD\\OLD.EXE", 14, "0") +
           Row("2", "200", "160", "shortcut", 8, "Caf\xC3\xA9", 4, "A\\x01B", 6, "0"),
       "",
       ""},
      {"JSON, a record a line, read in code page 437",
       kOld + kCafe,
       {"list", "--json"},
       0,
       kOldJson + "\n" + kCafeJson + "\n",
       "",
       ""},
      {"lines counted as check counts them: a text with a line feed, records on one line",
       "1,2,\"a\nb\",\"n\",\"c\",3,4,5,\"x\",\"y\",\"z\",6\r\n7,8,\"i\",\"j\",\"k\",9",
       {"list", "--json"},
       0,
       "{\"line\":1,\"first\":1,\"second\":2,\"icon\":\"a\\nb\",\"name\":\"n\",\"command\":\"c\","
       "\"last\":3}\n"
       "{\"line\":2,\"first\":4,\"second\":5,\"icon\":\"x\",\"name\":\"y\",\"command\":\"z\","
       "\"last\":6}\n"
       "{\"line\":3,\"first\":7,\"second\":8,\"icon\":\"i\",\"name\":\"j\",\"command\":\"k\","
       "\"last\":9}\n",
       "",
       ""},
      {"a list that breaks: the records before it, then check's report and status",
       kOld + "7,8,\"a\",\"b\",\"c\",-99999\r\n",
       {"list", "--json"},
       platform::kOverflow,
       kOldJson + "\n",
       kOverflowReport,
       ""},
  });
}

TEST(RemoveCommand, RemovesEveryRecordThatHoldsTheTextsAndKeepsTheRest) {
  const std::string list = kOld + kEdit2 + kOther3 + kEdit4 + kBehind;
  RunCases({
      {"both, the end mark and what lies behind it kept", list, kRemoveEdit, 0, "", "",
       kOld + kOther3 + kBehind},
      {"--json names them with their lines", list, With(kRemoveEdit, {"--json"}), 0,
       "{\"changed\":true,\"path\":\"PATH\",\"records\":[" + EditJson(2, 200) + "," +
           EditJson(4, 400) + "]}\n",
       "", kOld + kOther3 + kBehind},
      {"--dry-run prints them as list does and writes nothing", list,
       With(kRemoveEdit, {"--dry-run"}), 0,
       kTitles + Row("2", "200", "160", "shortcut", 8, "Edit", 4, "EDIT", 4, "0") +
           Row("4", "400", "360", "shortcut", 8, "Edit", 4, "EDIT", 4, "0"),
       "", ""},
      {"--dry-run --json: would change", list, With(kRemoveEdit, {"--dry-run", "--json"}), 0,
       "{\"changed\":true,\"path\":\"PATH\",\"records\":[" + EditJson(2, 200) + "," +
           EditJson(4, 400) + "]}\n",
       "", ""},
      {"another icon path is another shortcut", list, With(kRemoveEdit, {"--icon", "X"}), 0, "",
       "shortcut-wizard remove: PATH: no record holds this shortcut; nothing was written\n", ""},
      {"none, with --json", kOld, With(kRemoveEdit, {"--json"}), 0,
       "{\"changed\":false,\"path\":\"PATH\",\"records\":[]}\n",
       "shortcut-wizard remove: PATH: no record holds this shortcut; nothing was written\n", ""},
      {"UTF-8 texts mapped through code page 437, control bytes as they are",
       kOld + kCafe + kOther3,
       {"remove", "--command",
        "A\x01"
        "B",
        "--name", "Caf\xC3\xA9"},
       0,
       "",
       "",
       kOld + kOther3},
      {"a character that no byte shows is refused",
       kOld,
       {"remove", "--command", "A", "--name", "\xE2\x82\xAC"},
       2,
       "",
       "shortcut-wizard remove: --name: holds a character that no byte of the list shows (code "
       "page 437), or is no UTF-8. Nothing was written.\n",
       ""},
      {"a list that breaks: its error, nothing on stdout", kEdit2 + "5,6,\"abc",
       With(kRemoveEdit, {"--json"}), platform::kInputPastEndOfFile, "",
       "shortcut-wizard remove: PATH: Input past end of file (error 62): the list is empty or "
       "ends inside a record\n",
       ""},
  });
}

// The list's name has no case: remove replaces the list under the name its folder gives it, and
// two spellings are refused as every command refuses them.
TEST(RemoveCommand, WorksOnTheListUnderAnySpellingOfItsName) {
  const TempDir start, lists;
  lists.Write("DESKTOP", kOld + kEdit2);
  std::vector<std::string> args = With(kRemoveEdit, {"--json", "-C", lists.Path().string()});
  const ReplayResult removed = RunProcess(WIZARD_APP, start.Path(), args);
  const std::string path = fs::canonical(lists.Path()).string() + "/DESKTOP";
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, "{\"changed\":true,\"path\":\"" + path + "\",\"records\":[" +
                             EditJson(2, 200) + "]}\n");
  EXPECT_EQ(removed.err, "");
  EXPECT_EQ(lists.Read("DESKTOP"), kOld);
  EXPECT_FALSE(fs::exists(lists / "desktop"));
  EXPECT_FALSE(fs::exists(lists / ".DESKTOP.removing"));

  lists.Write("Desktop", kOld + kEdit2);
  const ReplayResult doubled = RunProcess(WIZARD_APP, start.Path(), args);
  EXPECT_EQ(doubled.status, platform::kPathFileAccessError) << doubled.err;
  EXPECT_EQ(doubled.out, "");
  EXPECT_EQ(lists.Read("DESKTOP"), kOld);
  EXPECT_EQ(lists.Read("Desktop"), kOld + kEdit2);
}

TEST(AddCommand, JsonSaysWhetherTheListChangedAndWhichRecord) {
  const std::vector<std::string> add = {"add", "--command", "EDIT", "--name", "Edit", "--json"};
  const std::string added =
      "{\"changed\":true,\"path\":\"PATH\",\"records\":[" + EditJson(2, 200) + "]}\n";
  RunCases({
      {"added", kOld, add, 0, added, "", kOld + kEdit2},
      {"added after a line end it had to write", kOld.substr(0, kOld.size() - 2), add, 0, added, "",
       kOld + kEdit2},
      {"added on the line of a comma", "1,2,\"a\",\"b\",\"c\",3,", add, 0,
       "{\"changed\":true,\"path\":\"PATH\",\"records\":[{\"line\":1,\"first\":101,\"second\":61,"
       "\"icon\":\"shortcut\",\"name\":\"Edit\",\"command\":\"EDIT\",\"last\":0}]}\n",
       "", "1,2,\"a\",\"b\",\"c\",3,101,61,\"shortcut\",\"Edit\",\"EDIT\",0\r\n"},
      {"--dry-run", kOld, With(add, {"--dry-run"}), 0, added, "", ""},
      {"--once, found", kOld + kEdit2, With(add, {"--once"}), 0,
       "{\"changed\":false,\"path\":\"PATH\",\"records\":[" + EditJson(2, 200) + "]}\n",
       "shortcut-wizard add: PATH: line 2 already holds this shortcut; nothing was written\n", ""},
      {"--once --dry-run, found", kOld + kEdit2, With(add, {"--once", "--dry-run"}), 0,
       "{\"changed\":false,\"path\":\"PATH\",\"records\":[" + EditJson(2, 200) + "]}\n",
       "shortcut-wizard add: PATH: line 2 already holds this shortcut; nothing was written\n", ""},
      {"an error: nothing on stdout", kOld + "5,6,\"abc", add, platform::kInputPastEndOfFile, "",
       "shortcut-wizard add: PATH: Input past end of file (error 62): the list is empty or ends "
       "inside a record\n",
       ""},
  });
}

}  // namespace
