// Where the 640x480 picture sits in the window: a whole-number scale, centred, black bars around.
#pragma once

#include "platform/screen/surface.h"

namespace platform::sdl {

struct Layout {
  int scale = 1;
  int x = 0, y = 0;  // the picture's top left, in drawable pixels
};

// The largest whole-number scale at which 640x480 fits into width x height; at least 1.
int FitScale(int width, int height);

// The picture at the largest scale that fits the drawable, centred.
Layout FitLayout(int drawable_width, int drawable_height);

// A pointer position in drawable pixels, mapped through the bars and the scale to the screen and
// clamped to 0..639 x 0..479, so that every edge can be reached from anywhere in the window.
Point MapPointer(const Layout& layout, double drawable_x, double drawable_y);

}  // namespace platform::sdl
