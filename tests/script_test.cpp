// The replay script: what each line expands to, which lines are skipped, and every line that is a
// script error with its line number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/mouse_driver.h"

using namespace platform;
using platform::headless::ParseScript;
using platform::headless::ScriptError;
using platform::headless::ScriptStep;

namespace {

// Each step written compactly: "move X Y", "down B", "up B" (B the button bit), "key b b", "shot
// N", "wait".
std::string Describe(const ScriptStep& step) {
  using Kind = ScriptStep::Kind;
  switch (step.kind) {
    case Kind::kMove:
      return "move " + std::to_string(step.x) + " " + std::to_string(step.y);
    case Kind::kButtons:
      return (step.down ? "down " : "up ") + std::to_string(step.buttons);
    case Kind::kKey: {
      std::string text = "key";
      for (const char byte : step.key) {
        text += " " + std::to_string(static_cast<uint8_t>(byte));
      }
      return text;
    }
    case Kind::kShot:
      return "shot " + step.name;
    case Kind::kWait:
      return "wait";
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
      {"type ab c", {"key 97", "key 98", "key 32", "key 99"}},
      {"type  x", {"key 32", "key 120"}},  // only the single space after "type" is dropped
      {"type ", {}},
      {"type #", {"key 35"}},
      {"shot first.png", {"shot first.png"}},
      {"wait 3", {"wait", "wait", "wait"}},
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
      {"CR LF line ends",
       "key a\r\ntype bc\r\nmove 1 2\r\n",
       {"key 97", "key 98", "key 99", "move 1 2"}},
      {"a line of only CR is blank", "\r\nkey x\r\n\r\n", {"key 120"}},
      {"a line of only blanks is blank", "  \t\nkey x\n \r\n", {"key 120"}},
      {"a comment ending in CR", "# note\r\nkey y", {"key 121"}},
      {"the last line without a line end", "key a\nkey b", {"key 97", "key 98"}},
      {"only the last CR is dropped", "type a\r\r\n", {"key 97", "key 13"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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

}  // namespace
