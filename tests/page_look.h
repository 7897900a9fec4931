// How each wizard page looks when it waits, worked out from its layout: the window, its lines of
// text, the separator, the field box and the two buttons, stated on an expected screen.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pixel_expect.h"
#include "platform/palette.h"
#include "platform/surface.h"

namespace wizard_test {

using pixel_expect::ExpectedScreen;
using platform::kBlack;
using platform::kBlue;
using platform::kDarkGrey;
using platform::kLightGrey;
using platform::kWhite;

struct PageLook {
  std::string title;
  std::vector<std::pair<int, std::string>> lines;  // y and text, each from x 110
  int field_y = 0;                                 // the box's top-left corner is (110, field_y)
  int field_cells = 0;                             // the box's width in 8-pixel cells
  std::string forward;                             // the button at (340, 288)
};

inline const PageLook& CommandLineLook() {
  static const PageLook look{"Create Shortcut",
                             {{130, "Type the location and name of the item"},
                              {140, "you want to create a shortcut for."},
                              {160, "Command Line:"}},
                             180,
                             38,
                             "Next >"};
  return look;
}

inline const PageLook& NameLook() {
  static const PageLook look{"Name for the shortcut",
                             {{130, "Please select a name for the shortcut:"}},
                             150,
                             12,
                             "Next >"};
  return look;
}

inline const PageLook& IconLook() {
  static const PageLook look{"Program Icon",
                             {{130, "Type the path and filename for"},
                              {140, "the program icon. You can use the default"},
                              {150, "icon by leaving the space blank"}},
                             180,
                             38,
                             "Finish"};
  return look;
}

// The window (100, 100)-(450, 320): light grey face; white highlight on row 101 and column 101;
// dark grey on column 449 from row 101 and on row 319 from column 101; black on column 450 and
// row 320; blue title bar (103, 103)-(447, 115) with the title in white from (110, 106).
inline void PaintWindow(ExpectedScreen& screen, const std::string& title) {
  screen.Rect(100, 100, 450, 320, kLightGrey);
  screen.Rect(101, 101, 448, 101, kWhite);
  screen.Rect(101, 101, 101, 318, kWhite);
  screen.Rect(449, 101, 449, 319, kDarkGrey);
  screen.Rect(101, 319, 449, 319, kDarkGrey);
  screen.Rect(450, 100, 450, 320, kBlack);
  screen.Rect(100, 320, 450, 320, kBlack);
  screen.Rect(103, 103, 447, 115, kBlue);
  screen.Text(title, 110, 106, kWhite);
}

// An empty field box W = 8 * cells pixels wide: white inside, the top row and the left column
// dark grey (corners included), the bottom row and the right column white below and right of
// them.
inline void PaintFieldBox(ExpectedScreen& screen, int x, int y, int cells) {
  const int w = 8 * cells;
  screen.Rect(x, y, x + w, y + 12, kWhite);
  screen.Rect(x, y, x + w, y, kDarkGrey);
  screen.Rect(x, y, x, y + 12, kDarkGrey);
}

// A raised button: x2 = x + 8 * length + 52, y2 = y + 23. The two outermost rows and columns are
// not drawn; white covers row y + 2 to x2 - 3, row y + 3 to x2 - 4, column x + 2 to y2 - 3 and
// column x + 3 to y2 - 4; dark grey covers row y2 - 2 and column x2 - 2 (from x + 2 and y + 2),
// row y2 - 3 and column x2 - 3 (from x + 3 and y + 3); the caption's cells start at (x + 26, y +
// 8).
inline void PaintRaisedButton(ExpectedScreen& screen, int x, int y, const std::string& caption) {
  const int x2 = x + 8 * static_cast<int>(caption.size()) + 52;
  const int y2 = y + 23;
  screen.Rect(x + 2, y + 2, x2 - 2, y2 - 2, kLightGrey);
  screen.Rect(x + 2, y + 2, x2 - 3, y + 2, kWhite);
  screen.Rect(x + 2, y + 3, x2 - 4, y + 3, kWhite);
  screen.Rect(x + 2, y + 2, x + 2, y2 - 3, kWhite);
  screen.Rect(x + 3, y + 2, x + 3, y2 - 4, kWhite);
  screen.Rect(x + 2, y2 - 2, x2 - 2, y2 - 2, kDarkGrey);
  screen.Rect(x2 - 2, y + 2, x2 - 2, y2 - 2, kDarkGrey);
  screen.Rect(x + 3, y2 - 3, x2 - 3, y2 - 3, kDarkGrey);
  screen.Rect(x2 - 3, y + 3, x2 - 3, y2 - 3, kDarkGrey);
  screen.Text(caption, x + 26, y + 8, kBlack);
}

// The page as it waits with an empty field, over whatever `screen` held.
inline void PaintPage(ExpectedScreen& screen, const PageLook& look) {
  PaintWindow(screen, look.title);
  for (const auto& [y, text] : look.lines) {
    screen.Text(text, 110, y, kBlack);
  }
  screen.Rect(105, 280, 445, 280, kDarkGrey);
  screen.Rect(105, 281, 445, 281, kWhite);
  PaintFieldBox(screen, 110, look.field_y, look.field_cells);
  PaintRaisedButton(screen, 340, 288, look.forward);
  PaintRaisedButton(screen, 210, 288, "Cancel");
}

// A black screen, as the graphics mode starts, with only the page on it.
inline ExpectedScreen PageScreen(const PageLook& look) {
  ExpectedScreen screen{platform::Surface()};
  PaintPage(screen, look);
  return screen;
}

// The page with `text` left in its field after Enter: drawn in black from (113, field_y + 3).
inline ExpectedScreen PageScreenWithField(const PageLook& look, const std::string& text) {
  ExpectedScreen screen = PageScreen(look);
  screen.Text(text, 113, look.field_y + 3, kBlack);
  return screen;
}

}  // namespace wizard_test
