// Text drawn from the firmware's 8x8 character patterns, one cell per character, no background.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace toolkit {

// Each character row is a styled line from (x + 7, y + r) to (x, y + r) with the mask pattern byte
// x 128: pattern bits 7..1 land on x + 1..x + 7; column x and bit 0 are never drawn. Advances the
// caller's x by 8 for every character.
void DrawText(platform::Machine& machine, const std::string& text, int16_t& x, int16_t y,
              int16_t colour);

}  // namespace toolkit
