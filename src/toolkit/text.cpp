#include "toolkit/text.h"

#include <array>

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
