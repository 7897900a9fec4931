// How the toolkit's widgets look, worked out by hand from their drawing rules and stated on an
// expected screen: the window, the field box and the button. The widget tests and the pictures of
// whole pages (page_look.h) both state them through these, so that each rule is written once.
#pragma once

#include <string>

#include "pixel_expect.h"
#include "platform/screen/palette.h"

namespace widget_look {

using pixel_expect::ExpectedScreen;

// The window (x1, y1)-(x2, y2), edge by edge from outside in: row y1 and column x1 keep the face
// colour; a white highlight one pixel in on the top (to x2 - 2) and the left (to y2 - 2); dark
// grey on column x2 - 1 from row y1 + 1 and on row y2 - 1 from column x1 + 1, taking the
// highlight's corners; black on column x2 and row y2; the blue bar (x1 + 3, y1 + 3)-(x2 - 3,
// y1 + 15), 13 rows high; the title's cells from (x1 + 10, y1 + 6), cut by neither the bar nor
// the window.
inline ExpectedScreen& PaintWindow(ExpectedScreen& screen, int fill, int x1, int y1, int x2, int y2,
                                   const std::string& title, int title_colour) {
  return screen.Rect(x1, y1, x2, y2, fill)
      .Row(x1 + 1, x2 - 2, y1 + 1, platform::kWhite)
      .Column(x1 + 1, y1 + 1, y2 - 2, platform::kWhite)
      .Column(x2 - 1, y1 + 1, y2 - 1, platform::kDarkGrey)
      .Row(x1 + 1, x2 - 1, y2 - 1, platform::kDarkGrey)
      .Column(x2, y1, y2, platform::kBlack)
      .Row(x1, x2, y2, platform::kBlack)
      .Rect(x1 + 3, y1 + 3, x2 - 3, y1 + 15, platform::kBlue)
      .Text(title, x1 + 10, y1 + 6, title_colour);
}

// An empty field box W = 8 * cells pixels wide and 13 rows high: dark grey along the top row and
// the left column, corners (x, y + 12) and (x + W, y) included; white below and right of them and
// all inside.
inline ExpectedScreen& PaintFieldBox(ExpectedScreen& screen, int x, int y, int cells) {
  const int w = 8 * cells;
  return screen.Rect(x + 1, y + 1, x + w - 1, y + 11, platform::kWhite)
      .Row(x, x + w, y, platform::kDarkGrey)
      .Column(x, y, y + 12, platform::kDarkGrey)
      .Row(x + 1, x + w, y + 12, platform::kWhite)
      .Column(x + w, y + 1, y + 12, platform::kWhite);
}

// A button at (x, y): x2 = x + 8 * length + 52, y2 = y + 23. The two outermost rows and columns
// are left as they were. Raised, "light" is white and "dark" dark grey; pressed, the other way
// round. Light covers row y + 2 to x2 - 3, row y + 3 to x2 - 4, column x + 2 to y2 - 3 and column
// x + 3 to y2 - 4; dark covers row y2 - 2 and column x2 - 2 (from x + 2 and y + 2), row y2 - 3 and
// column x2 - 3 (from x + 3 and y + 3); the light grey face lies between. The caption's cells
// start at (x + 26, y + 8), or one pixel right and down when pressed.
inline ExpectedScreen& PaintButton(ExpectedScreen& screen, int x, int y, const std::string& caption,
                                   bool pressed) {
  const int x2 = x + 8 * static_cast<int>(caption.size()) + 52;
  const int y2 = y + 23;
  const int light = pressed ? platform::kDarkGrey : platform::kWhite;
  const int dark = pressed ? platform::kWhite : platform::kDarkGrey;
  return screen.Rect(x + 4, y + 4, x2 - 4, y2 - 4, platform::kLightGrey)
      .Row(x + 2, x2 - 3, y + 2, light)
      .Row(x + 2, x2 - 4, y + 3, light)
      .Column(x + 2, y + 2, y2 - 3, light)
      .Column(x + 3, y + 2, y2 - 4, light)
      .Row(x + 2, x2 - 2, y2 - 2, dark)
      .Column(x2 - 2, y + 2, y2 - 2, dark)
      .Row(x + 3, x2 - 3, y2 - 3, dark)
      .Column(x2 - 3, y + 3, y2 - 3, dark)
      .Text(caption, x + (pressed ? 27 : 26), y + (pressed ? 9 : 8), platform::kBlack);
}

}  // namespace widget_look
