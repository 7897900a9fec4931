// How each wizard page looks when it waits, worked out from its layout: the window, its lines of
// text, the separator, the field box and the two buttons (as widget_look.h states them), on an
// expected screen.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pixel_expect.h"
#include "platform/screen/palette.h"
#include "platform/screen/surface.h"
#include "widget_look.h"

namespace wizard_test {

using pixel_expect::ExpectedScreen;
using platform::kBlack;
using platform::kBlue;
using platform::kDarkGrey;
using platform::kLightGrey;
using platform::kRed;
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

// "Desktop list": page 1's places, its question where page 1 has its first line.
inline const PageLook& ListLook() {
  static const PageLook look{
      "Desktop list", {{130, "Where is the desktop list?"}}, 180, 38, "Next >"};
  return look;
}

// The page as it waits with an empty field, over whatever `screen` held.
inline void PaintPage(ExpectedScreen& screen, const PageLook& look) {
  // The window (100, 100)-(450, 320), light grey with its title in white.
  widget_look::PaintWindow(screen, kLightGrey, 100, 100, 450, 320, look.title, kWhite);
  for (const auto& [y, text] : look.lines) {
    screen.Text(text, 110, y, kBlack);
  }
  screen.Rect(105, 280, 445, 280, kDarkGrey);
  screen.Rect(105, 281, 445, 281, kWhite);
  widget_look::PaintFieldBox(screen, 110, look.field_y, look.field_cells);
  widget_look::PaintButton(screen, 340, 288, look.forward, false);
  widget_look::PaintButton(screen, 210, 288, "Cancel", false);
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

// The last `cells` characters of a text that the font shows as they are.
inline std::string LastCharacters(const std::string& text, size_t cells) {
  return text.size() > cells ? text.substr(text.size() - cells) : text;
}

// The list page as it waits: its rows of text from (110, 200), one every 10 rows, blue (or the
// one black row that says none was found), and its error line at (110, 160) in red. Each text is
// given as the page shows it, cut to its last 41 characters.
inline ExpectedScreen ListPageScreen(const std::vector<std::string>& rows,
                                     const std::string& error) {
  ExpectedScreen screen = PageScreen(ListLook());
  if (rows.empty()) {
    screen.Text("No list found in the emulators' folders.", 110, 200, kBlack);
  }
  for (size_t row = 0; row < rows.size(); ++row) {
    screen.Text(rows[row], 110, 200 + 10 * static_cast<int>(row), kBlue);
  }
  if (!error.empty()) {
    screen.Text(error, 110, 160, kRed);
  }
  return screen;
}

}  // namespace wizard_test
