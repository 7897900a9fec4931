// The replay script: the steps each line gives, which lines and comments are skipped, every line
// that is a script error with its line number, and steps that stay compact whatever their counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/headless/script_file.h"
#include "platform/mouse_driver.h"
#include "temp_dir.h"

using namespace platform;
using platform::headless::kMaxScriptLineBytes;
using platform::headless::PackedSteps;
using platform::headless::ParseScript;
using platform::headless::ReadScriptFile;
using platform::headless::ScriptError;
using platform::headless::ScriptStep;

namespace {

// Each step written compactly: "move X Y", "down B", "up B" (B the button bit), "key b b", "type
// TEXT", "shot N", "wait N".
std::string Describe(const ScriptStep& step) {
  using Kind = ScriptStep::Kind;
  switch (step.kind) {
    case Kind::kMove:
      return "move " + std::to_string(step.x) + " " + std::to_string(step.y);
    case Kind::kButtons:
      return (step.down ? "down " : "up ") + std::to_string(step.buttons);
    case Kind::kKey: {
      std::string text = "key";
      for (const char byte : step.text) {
        text += " " + std::to_string(static_cast<uint8_t>(byte));
      }
      return text;
    }
    case Kind::kType:
      return "type " + step.text;
    case Kind::kShot:
      return "shot " + step.text;
    case Kind::kWait:
      return "wait " + std::to_string(step.count);
  }
  return "?";
}

std::vector<std::string> Parse(const std::string& text) {
  std::vector<ScriptStep> steps;
  ScriptError error;
  EXPECT_TRUE(ParseScript(text, steps, error)) << "line " << error.line << ": " << error.reason;
  std::vector<std::string> described;
  for (const ScriptStep& step : steps) {
    described.push_back(Describe(step));
  }
  return described;
}

using Steps = std::vector<std::string>;

TEST(ParseScript, ExpandsEachLineIntoItsSteps) {
  struct Case {
    const char* text;
    Steps steps;
  };
  const Case cases[] = {
      {"move 0 0", {"move 0 0"}},
      {"move 639 479", {"move 639 479"}},
      {"down\nup", {"down 1", "up 1"}},
      {"rdown\nrup", {"down 2", "up 2"}},
      {"mdown\nmup", {"down 4", "up 4"}},
      {"click 120 185", {"move 120 185", "down 1", "up 1"}},
      {"key Enter", {"key 13"}},
      {"key up", {"key 0 72"}},
      {"key F11", {"key 0 133"}},
      {"key a", {"key 97"}},
      {"key  ", {"key 32"}},  // the one character after "key " is a space
      {"byte 0", {"key 0"}},
      {"byte 255", {"key 255"}},
      {"byte 27", {"key 27"}},
      {"type ab c", {"type ab c"}},
      {"type  x", {"type  x"}},  // only the single space after "type" is dropped
      {"type ", {}},
      {"type #", {"type #"}},
      {"type ~!$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}",
       {"type ~!$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}"}},
      {"type \x1E\x1F", {"type \x1E\x1F"}},  // the two control codes the field takes
      {"shot first.png", {"shot first.png"}},
      {"shot  first.png \t", {"shot first.png"}},  // the name is trimmed
      {"wait 3", {"wait 3"}},
      {"wait 100000", {"wait 100000"}},
      {"wait 0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Parse(c.text), c.steps);
  }
}

TEST(ParseScript, SkipsCommentsAndBlankLinesAndDropsATrailingCarriageReturn) {
  struct Case {
    const char* name;
    std::string text;
    Steps steps;
  };
  const Case cases[] = {
      {"empty script", "", {}},
      {"comments and blank lines", "# a comment\n\n#\n#key a\n", {}},
      {"CR LF line ends", "key a\r\ntype bc\r\nmove 1 2\r\n", {"key 97", "type bc", "move 1 2"}},
      {"a line of only CR is blank", "\r\nkey x\r\n\r\n", {"key 120"}},
      {"a line of only blanks is blank", "  \t\nkey x\n \r\n", {"key 120"}},
      {"a comment ending in CR", "# note\r\nkey y", {"key 121"}},
      {"the last line without a line end", "key a\nkey b", {"key 97", "key 98"}},
      {"only the last CR is dropped", "key \r\r\n", {"key 13"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse(c.text), c.steps);
  }
}

// After a step, a '#' that follows a blank (or the space after the step's word) starts a comment,
// and the blanks before it go with it. `key #` is the '#' key; in `type` a '#' is text.
TEST(ParseScript, TakesAHashAfterAStepAsACommentButInTypeAsText) {
  struct Case {
    const char* text;
    Steps steps;
  };
  const Case cases[] = {
      {"move 1 2 # the corner", {"move 1 2"}},
      {"move 1 2\t\t#", {"move 1 2"}},
      {"click 3 4 #", {"move 3 4", "down 1", "up 1"}},
      {"down # held from here", {"down 1"}},
      {"up #", {"up 1"}},
      {"rdown \t# right", {"down 2"}},
      {"key Enter # ends the entry", {"key 13"}},
      {"key #", {"key 35"}},
      {"key # # the hash key", {"key 35"}},
      {"key   # the space key", {"key 32"}},
      {"byte 27 # Escape", {"key 27"}},
      {"type a # b", {"type a # b"}},
      {"type #x # y", {"type #x # y"}},
      {"shot a.png # page 1", {"shot a.png"}},
      {"shot a#1.png", {"shot a#1.png"}},
      {"wait 2 # two slots", {"wait 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Parse(c.text), c.steps);
  }
}

TEST(ParseScript, RejectsEveryOtherLineWithItsNumberAndAReason) {
  struct Case {
    const char* line;
    const char* reason_has;  // a word the reason must contain
  };
  const Case cases[] = {
      {"jump 1 2", "unknown step"},
      {"Move 1 2", "unknown step"},
      {" move 1 2", "unknown step"},
      {"move", "X 0-639"},
      {"move 10", "X 0-639"},
      {"move 640 0", "X 0-639"},
      {"move 0 480", "Y 0-479"},
      {"move -1 0", "X 0-639"},
      {"move 1.5 2", "X 0-639"},
      {"move a b", "X 0-639"},
      {"move 10 20 30", "Y 0-479"},
      {"move 10  20", "X 0-639"},
      {"click 10", "X 0-639"},
      {"click 700 10", "X 0-639"},
      {"down 1", "no argument"},
      {"up x", "no argument"},
      {"rup 2", "no argument"},
      {"mdown now", "no argument"},
      {"key", "unknown key"},
      {"key Foo", "unknown key"},
      {"key F13", "unknown key"},
      {"key F01", "unknown key"},
      {"key ab", "unknown key"},
      {"byte", "0-255"},
      {"byte 256", "0-255"},
      {"byte -1", "0-255"},
      {"byte 0x1B", "0-255"},
      {"byte +5", "0-255"},
      {"type", "needs a text"},
      {"type caf\xC3\xA9", "byte 195 at column 9"},  // UTF-8 e with an acute accent
      {"type \x80", "byte 128 at column 6"},
      {"type \xFF", "byte 255 at column 6"},
      {"type say \"hi\"", "byte 34 at column 10"},  // the field refuses the double quote
      {"type a\tb", "byte 9 at column 7"},
      {"type \x7F", "does not take"},
      {"type \x1D", "does not take"},
      {"key a#", "unknown key 'a#'"},  // no blank before the '#': not a comment
      {"move 1 2#3", "Y 0-479"},
      {"wait 2#", "count"},
      {"wait # no count", "count"},
      {"shot # no name", "plain file name"},
      {"shot  \t ", "plain file name"},
      {"shot", "plain file name"},
      {"shot a/b.png", "plain file name"},
      {"shot /tmp/x.png", "plain file name"},
      {"shot ../x.png", "plain file name"},
      {"shot .", "plain file name"},
      {"shot ..", "plain file name"},
      {"wait", "count"},
      {"wait -1", "count"},
      {"wait x", "count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Two good lines, a comment and a blank line before the bad one: it is line 5.
    const std::string text = "move 1 1\n# comment\n\nkey a\n" + std::string(c.line) + "\nkey b\n";
    std::vector<ScriptStep> steps;
    ScriptError error;
    EXPECT_FALSE(ParseScript(text, steps, error));
    EXPECT_EQ(error.line, 5);
    EXPECT_NE(error.reason.find(c.reason_has), std::string::npos) << error.reason;
  }
}

// A wait is one step whatever its count, and a `type` line one step whatever its length: the
// steps take memory in proportion to the script, not to the time it covers.
TEST(ParseScript, KeepsEveryLineOneStepWhateverItsCount) {
  struct Case {
    const char* name;
    std::string text;
    size_t steps;
    uint64_t slots;
  };
  std::string waits;
  for (int i = 0; i < 100; ++i) {
    waits += "wait 100000\n";
  }
  const Case cases[] = {
      {"100 lines of wait 100000", waits, 100, 10'000'000},
      {"a type line of a million characters", "type " + std::string(1'000'000, 'x'), 1, 1'000'000},
      {"a click", "click 1 2", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScriptStep> steps;
    ScriptError error;
    ASSERT_TRUE(ParseScript(c.text, steps, error)) << error.reason;
    EXPECT_EQ(steps.size(), c.steps);
    uint64_t slots = 0;
    for (const ScriptStep& step : steps) {
      slots += step.Slots();
    }
    EXPECT_EQ(slots, c.slots);
  }
}

// Read from a file, a script gives the steps and the errors it gives in memory, whichever lines
// straddle the reads (of 64 KB): long ones, a carriage return before a read's end, a last line
// without its line end.
TEST(ReadScriptFile, GivesWhatTheSameTextGivesInMemory) {
  std::string straddling;
  while (straddling.size() < 65'530) {
    straddling += "move 10 20\n";
  }
  straddling.resize(65'530);
  straddling += "\nkey a\r\nwait 3\r\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"a line end at every place of a read", straddling + "type x\n"},
      {"long type lines",
       "type " + std::string(200'000, 'a') + "\nkey b\ntype " + std::string(70'000, 'c') + "\r\n"},
      {"a last line without its end", "click 1 2\nshot last.png"},
      {"a bad line after long ones", "type " + std::string(100'000, 'a') + "\nwait 1\nbogus\n"},
      {"a bad character at the end of a long line",
       "# c\ntype " + std::string(150'000, 'a') + "\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    PackedSteps from_file;
    ScriptError file_error;
    const bool read = ReadScriptFile(dir.Write("script", c.text).string(), from_file, file_error);
    PackedSteps in_memory;
    ScriptError memory_error;
    const bool parsed = ParseScript(c.text, in_memory, memory_error);
    EXPECT_EQ(read, parsed);
    EXPECT_EQ(file_error.line, memory_error.line);
    EXPECT_EQ(file_error.reason, memory_error.reason);
    const std::vector<ScriptStep> file_steps = from_file.Unpacked();
    const std::vector<ScriptStep> memory_steps = in_memory.Unpacked();
    ASSERT_EQ(file_steps.size(), memory_steps.size());
    for (size_t i = 0; i < file_steps.size(); ++i) {
      EXPECT_EQ(Describe(file_steps[i]), Describe(memory_steps[i])) << "step " << i;
    }
  }
}

TEST(ReadScriptFile, TakesLinesUpToTheLimitAndNamesTheFirstLineBeyondIt) {
  struct Case {
    const char* name;
    size_t line_bytes;  // of the type line, its line end not counted
    const char* line_end;
    bool accepted;
  };
  const Case cases[] = {
      {"the longest line", kMaxScriptLineBytes, "\n", true},
      {"the longest line and a carriage return", kMaxScriptLineBytes, "\r\n", false},
      {"one byte more", kMaxScriptLineBytes + 1, "\n", false},
      {"one byte more without a line end", kMaxScriptLineBytes + 1, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    std::string text = "wait 1\n\ntype ";
    text.append(c.line_bytes - 5, 'x');
    text += c.line_end;
    text += "wait 1\n";
    PackedSteps steps;
    ScriptError error;
    EXPECT_EQ(ReadScriptFile(dir.Write("script", text).string(), steps, error), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(steps.TotalSlots(), 1 + (c.line_bytes - 5) + 1);
    } else {
      EXPECT_EQ(error.line, 3);
      EXPECT_EQ(error.reason,
                "the line is longer than 16777216 bytes, the most a script line may have");
    }
  }
}

TEST(ReadScriptFile, ReportsAScriptItCannotReadAsLine0WithTheReason) {
  const TempDir dir;
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {"missing", (dir / "missing").string(), "No such file or directory"},
      {"a folder", dir.Path().string(), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackedSteps steps;
    ScriptError error;
    EXPECT_FALSE(ReadScriptFile(c.path, steps, error));
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(error.reason, c.reason);
  }
}

}  // namespace
