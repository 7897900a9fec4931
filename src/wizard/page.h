// What the three pages share: one window with a few lines of text, an entry field, a forward
// button and "Cancel", drawn in the same order and polled by the same loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace wizard {

// A line of the page's text, drawn in black from x 110.
struct PageLine {
  int16_t y = 0;
  std::string text;
};

struct PageLayout {
  std::string title;
  std::vector<PageLine> lines;
  int16_t field_y = 0;     // the field is at x 110
  int16_t box_cells = 0;   // width of the box the page draws
  int16_t hit_width = 0;   // the field's hit rectangle is (110, field_y, hit_width, 10)
  int16_t edit_width = 0;  // width and maximum length given to EditField
  int16_t max_length = 0;
  std::string forward_caption;  // "Next >" or "Finish"
};

// The buttons' places, the same on every page, and their hit rectangles, which stop short of
// their drawn right edge.
inline constexpr int16_t kPageButtonY = 288, kPageForwardX = 340, kPageCancelX = 210;
inline constexpr int16_t kPageButtonHitWidth = 95, kPageButtonHitHeight = 23;
inline constexpr const char* kPageCancelCaption = "Cancel";

// Draws the page over whatever is on screen and shows the pointer.
void DrawPage(platform::Machine& machine, const PageLayout& layout);
// The same without showing the pointer, for a page that draws more of its own.
void DrawPageBody(platform::Machine& machine, const PageLayout& layout);

// Polls until Escape, then returns. While the left button is held it tests the field, the forward
// button and "Cancel" in this order, each against a fresh pointer position: the field runs an
// entry and copies `fieldResult` into `target`; the forward button runs `forward` after the press,
// however it ended; "Cancel" ends the program. One key is read each pass, after the mouse.
void RunPageLoop(platform::Machine& machine, const PageLayout& layout, std::string& target,
                 const std::function<void()>& forward);

}  // namespace wizard
