#include "toolkit/window.h"

#include "platform/screen/palette.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"

namespace toolkit {

using platform::kBlack;
using platform::kBlue;
using platform::kDarkGrey;
using platform::kFilled;
using platform::kLine;
using platform::kOutline;
using platform::kWhite;
using platform::Machine;

void DrawWindow(Machine& machine, int16_t fill_colour, int16_t x1, int16_t y1, int16_t x2,
                int16_t y2, const std::string& title, int16_t title_colour) {
  DrawSolid(machine, x1, y1, x2, y2, fill_colour, kFilled);              // face
  DrawSolid(machine, x1 + 1, y1 + 1, x2 - 1, y2 - 1, kWhite, kOutline);  // highlight
  DrawSolid(machine, x1 + 1, y2 - 1, x2, y2 - 1, kDarkGrey, kLine);      // inner bottom edge
  DrawSolid(machine, x1, y2, x2, y2, kBlack, kLine);                     // outer bottom edge
  DrawSolid(machine, x2 - 1, y1 + 1, x2 - 1, y2 - 1, kDarkGrey, kLine);  // inner right edge
  DrawSolid(machine, x2, y1, x2, y2 - 1, kBlack, kLine);                 // outer right edge
  DrawSolid(machine, x1 + 3, y1 + 3, x2 - 3, y1 + 15, kBlue, kFilled);   // title bar
  int16_t title_x = static_cast<int16_t>(x1 + 10);
  DrawText(machine, title, title_x, static_cast<int16_t>(y1 + 6), title_colour);
}

}  // namespace toolkit
