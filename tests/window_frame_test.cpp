#include "toolkit/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "painted_screen.h"
#include "pixel_expect.h"
#include "widget_look.h"

using toolkit::DrawWindow;

namespace {

using pixel_expect::ExpectedScreen;
using pixel_expect::kUntouched;
using pixel_expect::PixelsAre;
using pixel_expect::ScreenMatches;
using pixel_expect::ScreensEqual;

struct WindowArgs {
  int fill, x1, y1, x2, y2;
  std::string title;
  int title_colour;
};

class WindowTest : public PaintedScreenTest {
 protected:
  void Draw(const WindowArgs& w) {
    DrawWindow(M(), static_cast<int16_t>(w.fill), static_cast<int16_t>(w.x1),
               static_cast<int16_t>(w.y1), static_cast<int16_t>(w.x2), static_cast<int16_t>(w.y2),
               w.title, static_cast<int16_t>(w.title_colour));
  }
};

// The finished window over the screen as it was.
ExpectedScreen ExpectedWindow(const platform::Surface& before, const WindowArgs& w) {
  ExpectedScreen expected(before);
  widget_look::PaintWindow(expected, w.fill, w.x1, w.y1, w.x2, w.y2, w.title, w.title_colour);
  return expected;
}

TEST_F(WindowTest, PagesWindowCornersAndEdges) {
  Draw({7, 100, 100, 450, 320, "Create Shortcut", 15});
  EXPECT_TRUE(
      PixelsAre(Screen(), Before(),
                {
                    {450, 100, 0},  // outer right edge starts at y1
                    {449, 101, 8},  // the inner right edge takes the highlight's corner
                    {101, 319, 8},  // the inner bottom edge takes the other one
                    {101, 101, 15},         {100, 100, 7},  // row y1 and column x1 keep the face
                    {449, 100, 7},          {100, 319, 7},
                    {103, 103, 1},                           // title bar corners
                    {447, 115, 1},          {448, 101, 15},  // highlight ends at x2 - 2 and y2 - 2
                    {101, 318, 15},         {449, 319, 8},
                    {450, 319, 0},          {100, 320, 0},
                    {450, 320, 0},          {102, 102, 7},  // the face between highlight and bar
                    {102, 103, 7},          {103, 102, 7},
                    {448, 115, 7},          {447, 116, 7},
                    {110, 106, 1},  // the title's first column stays blue
                    {112, 106, 1},  // "C" row 0 is 3Ch: 113..116
                    {113, 106, 15},         {116, 106, 15},
                    {117, 106, 1},          {99, 100, kUntouched},  // nothing outside the window
                    {451, 100, kUntouched}, {100, 99, kUntouched},
                    {100, 321, kUntouched}, {451, 321, kUntouched},
                }));
}

TEST_F(WindowTest, WholeWindowFollowsTheEdgeRules) {
  const std::vector<WindowArgs> cases = {
      {7, 100, 100, 450, 320, "Create Shortcut", 15},
      {7, 100, 100, 450, 320, "Name for the shortcut", 15},
      {7, 100, 100, 450, 320, "Program Icon", 15},
      {6, 10, 20, 200, 90, "ab", 14},
      // The title is not cut at the bar's end, nor at the window's.
      {7, 300, 200, 350, 240, "Create Shortcut", 15},
  };
  for (const WindowArgs& w : cases) {
    SCOPED_TRACE(w.title + " at " + std::to_string(w.x1) + "," + std::to_string(w.y1));
    Repaint();
    Draw(w);
    EXPECT_TRUE(ScreenMatches(Screen(), ExpectedWindow(Before(), w)));
  }
}

TEST_F(WindowTest, LongestTitleStaysInsideTheBar) {
  Draw({7, 100, 100, 450, 320, "Name for the shortcut", 15});
  // Cells 110..277; the character pixels lie in rows 106..113 and columns 111..277.
  for (int y = 103; y <= 115; ++y) {
    for (int x = 103; x <= 447; ++x) {
      const int colour = Screen().At(x, y);
      const bool title_pixel = y >= 106 && y <= 113 && x >= 111 && x <= 277;
      ASSERT_TRUE(colour == 1 || (title_pixel && colour == 15))
          << "pixel (" << x << ", " << y << ") has colour " << colour;
    }
  }
}

TEST_F(WindowTest, DrawingTwiceEqualsDrawingOnce) {
  const WindowArgs w{7, 100, 100, 450, 320, "Program Icon", 15};
  Draw(w);
  Draw(w);
  EXPECT_TRUE(ScreenMatches(Screen(), ExpectedWindow(Before(), w)));
}

}  // namespace
