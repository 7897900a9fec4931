// The resident mouse driver: the pointer's position, its buttons and the show/hide counter.
#pragma once

#include <cstdint>

namespace platform {

struct Machine;

enum MouseButtons : uint16_t {
  kLeftButton = 1,
  kRightButton = 2,
  kMiddleButton = 4,
};

struct MouseSample {
  int16_t x = 0, y = 0;
  uint16_t buttons = 0;
};

// The driver starts with the pointer in the middle of the screen and no button held.
inline constexpr MouseSample kPointerStart{320, 240, 0};

struct MouseDriver {
  // The pointer and the buttons as they are now. A status request reads exactly this, after the
  // host's BeforeRequest: nothing is queued, so no press is ever played back later. The headless
  // host sets it as the script's steps fall due; the window host as its events say, adding only a
  // click too quick to span two status requests (WindowMouse).
  MouseSample state = kPointerStart;
  int counter = -1;  // the pointer is visible exactly when this is 0
};

// Interrupt 33h: function 1 shows the pointer (the counter never rises above 0), 2 hides it,
// 3 returns the buttons in BX and the position in CX and DX. Other functions change nothing.
void MouseInterrupt(Machine& machine, int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);

}  // namespace platform
