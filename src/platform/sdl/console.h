// The run-time error report drawn over the screen as a text console would show it: 8x8 cells from
// the top left, white on black, 80 columns and 60 rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen/surface.h"

namespace platform::sdl {

class ConsoleText {
 public:
  // Writes the bytes into the 640-wide index picture from where the last write stopped. Carriage
  // return goes to the row's start and line feed to the next row; every other byte fills its cell
  // (codes 128-255 have no pattern and show as blank cells). A full screen scrolls up a row.
  // Returns the area that changed.
  Rect Write(std::string_view bytes, uint8_t* picture);

 private:
  int column_ = 0;
  int row_ = 0;
};

}  // namespace platform::sdl
