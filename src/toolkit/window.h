// The raised window every page stands in: face, highlight, two-pixel dark edge, blue title bar.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace toolkit {

void DrawWindow(platform::Machine& machine, int16_t fill_colour, int16_t x1, int16_t y1, int16_t x2,
                int16_t y2, const std::string& title, int16_t title_colour);

}  // namespace toolkit
