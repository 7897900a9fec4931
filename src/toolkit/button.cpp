#include "toolkit/button.h"

#include "platform/screen/palette.h"
#include "pointer/mouse.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"

namespace toolkit {

using platform::kBlack;
using platform::kDarkGrey;
using platform::kFilled;
using platform::kLightGrey;
using platform::kLine;
using platform::kWhite;
using platform::Machine;
using pointer::MouseHide;
using pointer::MouseInRect;
using pointer::MouseShow;
using pointer::MouseStatus;

namespace {

constexpr int kHeight = 23;  // y2 - y

int RightEdgeOffset(const std::string& caption) {
  return 8 * static_cast<int>(caption.size()) + 52;
}

}  // namespace

void DrawButton(Machine& machine, int16_t x, int16_t y, int16_t state, const std::string& caption) {
  const int x2 = x + RightEdgeOffset(caption);
  const int y2 = y + kHeight;
  const bool pressed = state == kPressed;
  const int16_t light = pressed ? kDarkGrey : kWhite;
  const int16_t dark = pressed ? kWhite : kDarkGrey;

  DrawSolid(machine, x + 2, y + 2, x2 - 2, y2 - 2, kLightGrey, kFilled);  // face
  DrawSolid(machine, x + 2, y + 2, x2 - 2, y + 3, light, kFilled);        // top highlight
  DrawSolid(machine, x + 2, y + 2, x + 3, y2 - 2, light, kFilled);        // left highlight
  DrawSolid(machine, x + 2, y2 - 2, x2 - 2, y2 - 2, dark, kLine);         // outer bottom shadow
  ContinueSolidLine(machine, x2 - 2, y + 2, dark);                        // outer right shadow
  DrawSolid(machine, x + 3, y2 - 3, x2 - 3, y2 - 3, dark, kLine);         // inner bottom shadow
  ContinueSolidLine(machine, x2 - 3, y + 3, dark);                        // inner right shadow

  int16_t caption_x = static_cast<int16_t>(x + (pressed ? 27 : 26));
  DrawText(machine, caption, caption_x, static_cast<int16_t>(y + (pressed ? 9 : 8)), kBlack);
}

// The tracker's paths, checked in this order on every pass:
//
//   pointer outside the button  -> hide, draw raised, show, return  (leaving path)
//   left button up              -> draw raised, return               (release path)
//   left button still down      -> poll again
void PressButton(Machine& machine, int16_t x, int16_t y, const std::string& caption) {
  const auto width = static_cast<int16_t>(RightEdgeOffset(caption));
  const auto height = static_cast<int16_t>(kHeight);
  DrawButton(machine, x, y, kPressed, caption);
  for (;;) {
    int16_t left = 0, right = 0, pointer_x = 0, pointer_y = 0;
    MouseStatus(machine, left, right, pointer_x, pointer_y);
    if (MouseInRect(machine, x, y, width, height) == 0) {
      MouseHide(machine);
      DrawButton(machine, x, y, kRaised, caption);
      MouseShow(machine);
      return;
    }
    if (left != -1) {
      break;
    }
  }
  DrawButton(machine, x, y, kRaised, caption);
}

}  // namespace toolkit
