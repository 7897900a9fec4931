#include "toolkit/text.h"

#include "platform/display.h"
#include "platform/memory_window.h"

using platform::Machine;

void DrawText(Machine& machine, const std::string& text, int16_t& x, int16_t y, int16_t colour) {
  platform::SelectSegment(machine, platform::kPatternSegment);
  for (const char character : text) {
    const auto code = static_cast<uint8_t>(character);
    for (int16_t row = 0; row < 8; ++row) {
      const uint8_t pattern =
          platform::ReadByte(machine, static_cast<uint16_t>(platform::kPatternOffset + 8 * code + row));
      // Drawn right to left, the row is still laid from its left end: bit 7 lands on x + 1.
      platform::SetFirstPoint(machine, static_cast<int16_t>(x + 7), static_cast<int16_t>(y + row));
      platform::SetSecondPoint(machine, x, static_cast<int16_t>(y + row));
      platform::DrawLine(machine, colour, static_cast<int16_t>(pattern * 128), platform::kLine);
    }
    x = static_cast<int16_t>(x + 8);
  }
  platform::SelectDataSegment(machine);
}
