#include "toolkit/field.h"

#include <algorithm>
#include <string>

#include "platform/keyboard.h"
#include "platform/screen/palette.h"
#include "platform/tone.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"

namespace toolkit {

using platform::kBackspace;
using platform::kBlack;
using platform::kDarkGrey;
using platform::kEnter;
using platform::kFilled;
using platform::kLine;
using platform::kOutline;
using platform::kWhite;
using platform::Machine;

namespace {

constexpr int16_t kFullFieldToneHz = 2000;
constexpr float kFullFieldToneTicks = 0.5f;

// Keys taken as text: one byte the field takes. Extended keys are two bytes, the first 0.
bool IsTypedKey(const std::string& key) {
  return key.size() == 1 && platform::IsFieldCharacter(static_cast<uint8_t>(key[0]));
}

}  // namespace

// Clears the text area and draws the text from x + 3. When the text and the cursor need more cells
// than the area holds, only the last characters are shown, so nothing is drawn outside it; the
// view after Enter keeps the characters it showed with the cursor.
void RedrawFieldText(Machine& machine, int16_t x, int16_t y, int16_t width, const std::string& text,
                     bool with_cursor) {
  const int area_width = 8 * width;
  DrawSolid(machine, x + 1, y + 1, x + area_width - 2, y + 10, kWhite, kFilled);
  const size_t cells = static_cast<size_t>(std::max(width - 1, 0));
  size_t first = 0;
  if (text.size() + 1 > cells) {
    const size_t keep = cells > 0 ? cells - 1 : 0;
    first = text.size() - std::min(keep, text.size());
  }
  // Built in one allocation: this runs for every key.
  std::string shown;
  shown.reserve(text.size() - first + 1);
  shown.append(text, first);
  if (with_cursor) {
    shown += '_';
  }
  int16_t text_x = static_cast<int16_t>(x + 3);
  DrawText(machine, shown, text_x, static_cast<int16_t>(y + 3), kBlack);
}

void DrawFieldBox(Machine& machine, int16_t x, int16_t y, int16_t width) {
  const int box_width = 8 * width;
  DrawSolid(machine, x + 1, y + 1, x + box_width - 1, y + 11, kWhite, kFilled);
  DrawSolid(machine, x, y, x + box_width, y + 12, kDarkGrey, kOutline);
  DrawSolid(machine, x + 1, y + 12, x + box_width - 1, y + 12, kWhite, kLine);
  DrawSolid(machine, x + box_width, y + 1, x + box_width, y + 12, kWhite, kLine);
}

void EditField(Machine& machine, int16_t x, int16_t y, int16_t& width, int16_t max_length) {
  if (width == max_length) {
    width = static_cast<int16_t>(width + 2);
  }
  DrawFieldBox(machine, x, y, width);
  std::string& result = machine.shared.fieldResult;
  result.clear();
  int16_t cursor_x = static_cast<int16_t>(x + 3);
  DrawText(machine, "_", cursor_x, static_cast<int16_t>(y + 3), kBlack);

  // A paste that does not fit sounds the tone once: a long one must not beep for seconds.
  bool in_paste = false;
  bool toned_in_paste = false;
  for (;;) {
    std::string key;
    while (key.empty()) {
      key = PollKey(machine);
    }
    if (key == platform::kPasteBegins || key == platform::kPasteEnds) {
      in_paste = key == platform::kPasteBegins;
      toned_in_paste = false;
      continue;
    }
    if (key.size() == 1 && key[0] == kBackspace && !result.empty()) {
      result.pop_back();
      RedrawFieldText(machine, x, y, width, result, true);
    }
    if (key.size() == 1 && key[0] == kEnter) {
      break;
    }
    if (IsTypedKey(key) && static_cast<int>(result.size()) != max_length) {
      result += key;
      RedrawFieldText(machine, x, y, width, result, true);
    }
    if (static_cast<int>(result.size()) == max_length && !toned_in_paste) {
      PlayTone(machine, kFullFieldToneHz, kFullFieldToneTicks);
      toned_in_paste = in_paste;
    }
  }
  RedrawFieldText(machine, x, y, width, result, false);
}

}  // namespace toolkit
