#include "toolkit/text.h"

#include <algorithm>
#include <array>

#include "platform/memory_window.h"
#include "platform/memory_window_bytes.h"
#include "platform/screen/line.h"

namespace toolkit {

using platform::Machine;

namespace {

// The whole text in runs of cells, when every character has a pattern and every cell lies on the
// screen: what the loop below draws, with far fewer stores. False, having drawn nothing, when not.
bool DrawCellsAtOnce(Machine& machine, const std::string& text, int16_t& x, int16_t y,
                     int16_t colour) {
  if (text.size() < 2 || text.size() > platform::kScreenWidth / 8) {
    return false;  // one cell is drawn as quickly alone; more than 80 cannot all be on the screen
  }
  const auto count = static_cast<int>(text.size());
  const auto has_pattern = [](char character) {
    return static_cast<uint8_t>(character) < platform::kCharacterPatterns.size() / 8;
  };
  if (!platform::CellsOnScreen(machine.display, x, y, count) ||
      !std::all_of(text.begin(), text.end(), has_pattern)) {
    return false;
  }
  constexpr int kRun = 64;
  std::array<uint64_t, kRun> cells;
  for (int start = 0; start < count; start += kRun) {
    const int run = std::min(kRun, count - start);
    for (int i = 0; i < run; ++i) {
      const auto code = static_cast<uint8_t>(text[static_cast<size_t>(start + i)]);
      cells[static_cast<size_t>(i)] = platform::CellRows(platform::ReadEightBytes(
          machine, static_cast<uint16_t>(platform::kPatternOffset + 8 * code)));
    }
    platform::DrawCharacterCells(machine, static_cast<int16_t>(x + 8 * start), y, colour,
                                 cells.data(), run);
  }
  x = static_cast<int16_t>(x + 8 * count);
  return true;
}

}  // namespace

void DrawText(Machine& machine, const std::string& text, int16_t& x, int16_t y, int16_t colour) {
  platform::SelectSegment(machine, platform::kPatternSegment);
  if (DrawCellsAtOnce(machine, text, x, y, colour)) {
    platform::SelectDataSegment(machine);
    return;
  }
  // A copy of x, written back after every character: drawing cannot touch the caller's variable,
  // and the compiler need not assume it might.
  int16_t cell_x = x;
  for (const char character : text) {
    const auto code = static_cast<uint8_t>(character);
    // The pattern bytes of rows 0 to 7, read anew for every character.
    const std::array<uint8_t, 8> patterns = platform::ReadEightBytes(
        machine, static_cast<uint16_t>(platform::kPatternOffset + 8 * code));
    // Row r is the line from (x + 7, y + r) to (x, y + r) in the style pattern * 128: drawn right
    // to left, it is still laid from its left end, so bit 7 lands on x + 1.
    platform::DrawCharacterRows(machine, cell_x, y, colour, patterns);
    cell_x = static_cast<int16_t>(cell_x + 8);
    x = cell_x;
  }
  platform::SelectDataSegment(machine);
}

}  // namespace toolkit
