#include "toolkit/text.h"

#include "platform/line.h"
#include "platform/memory_window.h"
#include "platform/read_byte.h"

using platform::Machine;

void DrawText(Machine& machine, const std::string& text, int16_t& x, int16_t y, int16_t colour) {
  platform::SelectSegment(machine, platform::kPatternSegment);
  // A copy of x, written back after every character: drawing cannot touch the caller's variable,
  // and the compiler need not assume it might.
  int16_t cell_x = x;
  for (const char character : text) {
    const auto code = static_cast<uint8_t>(character);
    for (int16_t row = 0; row < 8; ++row) {
      const uint8_t pattern = platform::ReadByte(
          machine, static_cast<uint16_t>(platform::kPatternOffset + 8 * code + row));
      // Drawn right to left, the row is still laid from its left end: bit 7 lands on x + 1.
      const auto row_y = static_cast<int16_t>(y + row);
      platform::DrawLineFromTo(machine, static_cast<int16_t>(cell_x + 7), row_y, cell_x, row_y,
                               colour, static_cast<int16_t>(pattern * 128), platform::kLine);
    }
    cell_x = static_cast<int16_t>(cell_x + 8);
    x = cell_x;
  }
  platform::SelectDataSegment(machine);
}
