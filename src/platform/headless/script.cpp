#include "platform/headless/script.h"

#include <charconv>

#include "platform/mouse_driver.h"
#include "platform/surface.h"

namespace platform::headless {
namespace {

using Kind = ScriptStep::Kind;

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

bool PlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool ParseLine(std::string_view line, std::vector<ScriptStep>& steps, std::string& reason) {
  std::string_view rest;
  const std::string_view word = Word(line, rest);
  auto button = [&](uint16_t bit, bool down) {
    if (!rest.empty()) {
      reason = "'" + std::string(word) + "' takes no argument";
      return false;
    }
    ScriptStep step;
    step.kind = Kind::kButtons;
    step.buttons = bit;
    step.down = down;
    steps.push_back(step);
    return true;
  };
  if (word == "move" || word == "click") {
    std::string_view y_text;
    const std::string_view x_text = Word(rest, y_text);
    int x = 0, y = 0;
    if (!ParseInt(x_text, 0, kScreenWidth - 1, x) || !ParseInt(y_text, 0, kScreenHeight - 1, y)) {
      reason = "'" + std::string(word) + "' needs X 0-639 and Y 0-479";
      return false;
    }
    ScriptStep step;
    step.kind = Kind::kMove;
    step.x = static_cast<int16_t>(x);
    step.y = static_cast<int16_t>(y);
    steps.push_back(step);
    if (word == "click") {
      rest = {};
      return button(kLeftButton, true) && button(kLeftButton, false);
    }
    return true;
  }
  if (word == "down") return button(kLeftButton, true);
  if (word == "up") return button(kLeftButton, false);
  if (word == "rdown") return button(kRightButton, true);
  if (word == "rup") return button(kRightButton, false);
  if (word == "mdown") return button(kMiddleButton, true);
  if (word == "mup") return button(kMiddleButton, false);
  if (word == "key") {
    const std::optional<Key> key = KeyFromName(rest);
    if (!key) {
      reason = "unknown key '" + std::string(rest) + "'";
      return false;
    }
    ScriptStep step;
    step.kind = Kind::kKey;
    step.key = *key;
    steps.push_back(step);
    return true;
  }
  if (word == "byte") {
    int code = 0;
    if (!ParseInt(rest, 0, 255, code)) {
      reason = "'byte' needs a code 0-255";
      return false;
    }
    ScriptStep step;
    step.kind = Kind::kKey;
    step.key = CharacterKey(static_cast<uint8_t>(code));
    steps.push_back(step);
    return true;
  }
  if (word == "type") {
    if (line.size() < 5) {  // "type" without its space
      reason = "'type' needs a text";
      return false;
    }
    for (const char c : rest) {
      ScriptStep step;
      step.kind = Kind::kKey;
      step.key = CharacterKey(static_cast<uint8_t>(c));
      steps.push_back(step);
    }
    return true;
  }
  if (word == "shot") {
    if (!PlainFileName(rest)) {
      reason = "'shot' needs a plain file name";
      return false;
    }
    ScriptStep step;
    step.kind = Kind::kShot;
    step.name = std::string(rest);
    steps.push_back(step);
    return true;
  }
  if (word == "wait") {
    int count = 0;
    if (!ParseInt(rest, 0, 100'000, count)) {
      reason = "'wait' needs a count 0-100000";
      return false;
    }
    steps.insert(steps.end(), static_cast<size_t>(count), ScriptStep{});
    return true;
  }
  reason = "unknown step '" + std::string(word) + "'";
  return false;
}

}  // namespace

bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, ScriptError& error) {
  steps.clear();
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') {
      continue;
    }
    std::string reason;
    if (!ParseLine(line, steps, reason)) {
      error = {number, reason};
      return false;
    }
  }
  return true;
}

}  // namespace platform::headless
