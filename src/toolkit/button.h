// Bevelled push buttons sized to their caption, and the tracker that follows a press.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace toolkit {

enum ButtonState : int16_t {
  kRaised = 0,
  kPressed = 1,
};

// Covers (x, y) to (x + 8 * length + 52, y + 23); the two outermost rows and columns stay
// untouched.
void DrawButton(platform::Machine& machine, int16_t x, int16_t y, int16_t state,
                const std::string& caption);

// Shows the button pressed and follows the mouse until the left button is up or the pointer leaves
// the button, then draws it raised. The caller has hidden the pointer; it is as hidden on return.
void PressButton(platform::Machine& machine, int16_t x, int16_t y, const std::string& caption);

}  // namespace toolkit
