// The graphics mode and the state of the one drawing operation; the operation itself, DrawLine,
// is in line.h.
#pragma once

#include "platform/screen/surface.h"

namespace platform {

struct Machine;

struct Display {
  Surface surface;
  bool graphics_mode = false;
  // The pending points: each holds a place only while given. Plain flags rather than optionals,
  // whose reset tests before it stores, in the path of every character row.
  Point first_point;
  Point second_point;
  bool first_given = false;
  bool second_given = false;
  Point current_point;
};

// Mode 12: 640x480, 16 colours, every pixel 0. "Illegal function call" when the host has no
// display.
void SetGraphicsMode(Machine& machine);

}  // namespace platform
