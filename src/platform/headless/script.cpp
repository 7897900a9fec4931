#include "platform/headless/script.h"

#include <charconv>

#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/screen/surface.h"

namespace platform::headless {
namespace {

using Steps = PackedSteps;

bool ParseInt(std::string_view text, int low, int high, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= low && value <= high;
}

// Splits "word rest" at the first space.
std::string_view Word(std::string_view line, std::string_view& rest) {
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) {
    rest = {};
    return line;
  }
  rest = line.substr(space + 1);
  return line.substr(0, space);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Cuts a comment off a step's argument text: a '#' at or after `from` that starts the text or
// follows a blank begins it, and the blanks before it go with it (back to `from` at most).
std::string_view WithoutComment(std::string_view args, size_t from) {
  for (size_t i = from; i < args.size(); ++i) {
    if (args[i] == '#' && (i == 0 || IsBlank(args[i - 1]))) {
      size_t end = i;
      while (end > from && IsBlank(args[end - 1])) {
        --end;
      }
      return args.substr(0, end);
    }
  }
  return args;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool PlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// What a step's parser is given: its word, its argument text (what follows the space after the
// word, comment removed) and the steps to add to. On a bad line it fills `reason`.
struct StepLine {
  std::string_view word;
  std::string_view args;
  Steps& steps;
  std::string& reason;

  bool Fail(std::string text) const {
    reason = std::move(text);
    return false;
  }
  std::string Quoted() const { return "'" + std::string(word) + "'"; }
};

// `move X Y`, and `click X Y`: a move, a press and a release of the left button.
template <bool kClick>
bool ParseMove(const StepLine& line) {
  std::string_view y_text;
  const std::string_view x_text = Word(line.args, y_text);
  int x = 0, y = 0;
  if (!ParseInt(x_text, 0, kScreenWidth - 1, x) || !ParseInt(y_text, 0, kScreenHeight - 1, y)) {
    return line.Fail(line.Quoted() + " needs X 0-639 and Y 0-479");
  }
  line.steps.AddMove(static_cast<int16_t>(x), static_cast<int16_t>(y));
  if (kClick) {
    line.steps.AddButtons(kLeftButton, true);
    line.steps.AddButtons(kLeftButton, false);
  }
  return true;
}

template <uint16_t kBit, bool kDown>
bool ParseButton(const StepLine& line) {
  if (!line.args.empty()) {
    return line.Fail(line.Quoted() + " takes no argument");
  }
  line.steps.AddButtons(kBit, kDown);
  return true;
}

bool ParseKey(const StepLine& line) {
  const std::optional<Key> key = KeyFromName(line.args);
  if (!key) {
    return line.Fail("unknown key '" + std::string(line.args) + "'");
  }
  line.steps.AddKey(*key);
  return true;
}

bool ParseByte(const StepLine& line) {
  int code = 0;
  if (!ParseInt(line.args, 0, 255, code)) {
    return line.Fail("'byte' needs a code 0-255");
  }
  line.steps.AddKey(CharacterKey(static_cast<uint8_t>(code)));
  return true;
}

bool ParseType(const StepLine& line) {
  for (size_t i = 0; i < line.args.size(); ++i) {
    const auto code = static_cast<uint8_t>(line.args[i]);
    if (!IsFieldCharacter(code)) {
      return line.Fail("'type' has a character the field does not take: byte " +
                       std::to_string(code) + " at column " + std::to_string(6 + i) +
                       " (it takes codes 30-126 except '\"')");
    }
  }
  line.steps.AddType(line.args);
  return true;
}

// The name is trimmed of blanks on both sides.
bool ParseShot(const StepLine& line) {
  const std::string_view name = Trimmed(line.args);
  if (!PlainFileName(name)) {
    return line.Fail("'shot' needs a plain file name");
  }
  line.steps.AddShot(name);
  return true;
}

bool ParseWait(const StepLine& line) {
  int count = 0;
  if (!ParseInt(line.args, 0, 100'000, count)) {
    return line.Fail("'wait' needs a count 0-100000");
  }
  if (count > 0) {
    line.steps.AddWait(static_cast<uint32_t>(count));
  }
  return true;
}

// Where a comment may start in the argument text: anywhere; after the key's first character
// (`key #` is the '#' key, `key ` followed by a space the space); never in `type`, whose text is
// all of the rest of the line.
constexpr size_t kAnywhere = 0, kAfterFirst = 1, kNowhere = std::string_view::npos;

struct StepSyntax {
  std::string_view word;
  bool (*parse)(const StepLine& line);
  size_t comment_from;
  bool needs_space;  // the word must be followed by a space, even with nothing after it
};

constexpr StepSyntax kStepSyntax[] = {
    {"move", ParseMove<false>, kAnywhere, false},
    {"click", ParseMove<true>, kAnywhere, false},
    {"down", ParseButton<kLeftButton, true>, kAnywhere, false},
    {"up", ParseButton<kLeftButton, false>, kAnywhere, false},
    {"rdown", ParseButton<kRightButton, true>, kAnywhere, false},
    {"rup", ParseButton<kRightButton, false>, kAnywhere, false},
    {"mdown", ParseButton<kMiddleButton, true>, kAnywhere, false},
    {"mup", ParseButton<kMiddleButton, false>, kAnywhere, false},
    {"key", ParseKey, kAfterFirst, false},
    {"byte", ParseByte, kAnywhere, false},
    {"type", ParseType, kNowhere, true},
    {"shot", ParseShot, kAnywhere, false},
    {"wait", ParseWait, kAnywhere, false},
};

}  // namespace

bool ParseScriptLine(std::string_view line, PackedSteps& steps, std::string& reason) {
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') {
    return true;
  }
  std::string_view args;
  const std::string_view word = Word(line, args);
  for (const StepSyntax& syntax : kStepSyntax) {
    if (word != syntax.word) {
      continue;
    }
    if (syntax.needs_space && word.size() == line.size()) {
      reason = "'" + std::string(word) + "' needs a text";
      return false;
    }
    if (syntax.comment_from != kNowhere) {
      args = WithoutComment(args, syntax.comment_from);
    }
    return syntax.parse(StepLine{word, args, steps, reason});
  }
  reason = "unknown step '" + std::string(word) + "'";
  return false;
}

bool ParseScript(std::string_view text, PackedSteps& steps, ScriptError& error) {
  steps = PackedSteps();
  int64_t number = 0;
  while (!text.empty()) {
    ++number;
    const size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    std::string reason;
    if (!ParseScriptLine(line, steps, reason)) {
      error = {number, reason};
      return false;
    }
  }
  return true;
}

bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, ScriptError& error) {
  PackedSteps packed;
  if (!ParseScript(text, packed, error)) {
    steps.clear();
    return false;
  }
  steps = packed.Unpacked();
  return true;
}

}  // namespace platform::headless
