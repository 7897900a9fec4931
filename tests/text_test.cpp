#include "toolkit/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "painted_screen.h"
#include "pixel_expect.h"
#include "recording_host.h"

using toolkit::DrawText;

namespace {

using pixel_expect::ExpectedScreen;
using pixel_expect::kUntouched;
using pixel_expect::PixelFact;
using pixel_expect::PixelsAre;
using pixel_expect::ScreenMatches;
using pixel_expect::ScreensEqual;

class TextTest : public PaintedScreenTest {
 protected:
  // Draws and returns the x that DrawText left in the caller's variable.
  int Draw(const std::string& text, int x, int y, int colour) {
    int16_t text_x = static_cast<int16_t>(x);
    DrawText(M(), text, text_x, static_cast<int16_t>(y), static_cast<int16_t>(colour));
    return text_x;
  }
};

// Patterns used below: "C" 3C 66 C0 C0 C0 66 3C 00, "A" 30 78 CC CC FC CC CC 00,
// "_" 00 00 00 00 00 00 00 FF, "*" 00 66 3C FF 3C 66 00 00.
struct HandCase {
  const char* name;
  std::string text;
  int x, y, colour;
  std::vector<PixelFact> facts;
};

TEST_F(TextTest, HandWorkedPixels) {
  const std::vector<HandCase> cases = {
      {"3Ch lights x+3..x+6, one pixel right of the pattern's own columns",
       "C",
       100,
       40,
       14,
       {{100, 40, kUntouched},
        {101, 40, kUntouched},
        {102, 40, kUntouched},
        {103, 40, 14},
        {104, 40, 14},
        {105, 40, 14},
        {106, 40, 14},
        {107, 40, kUntouched},
        // 66h: bits 6, 5, 2, 1.
        {101, 41, kUntouched},
        {102, 41, 14},
        {103, 41, 14},
        {104, 41, kUntouched},
        {105, 41, kUntouched},
        {106, 41, 14},
        {107, 41, 14},
        // C0h: bits 7 and 6 on x+1 and x+2, never on x.
        {100, 42, kUntouched},
        {101, 42, 14},
        {102, 42, 14},
        {103, 42, kUntouched}}},
      {"FFh lights x+1..x+7 only; bit 0 is never drawn",
       "_",
       200,
       60,
       0,
       {{200, 67, kUntouched},
        {201, 67, 0},
        {204, 67, 0},
        {207, 67, 0},
        {208, 67, kUntouched},
        {201, 66, kUntouched},
        {207, 60, kUntouched},
        {201, 68, kUntouched}}},
      {"FCh: bit 1 on x+7 is clear, so x+7 stays",
       "A",
       300,
       20,
       15,
       {{300, 24, kUntouched},
        {301, 24, 15},
        {306, 24, 15},
        {307, 24, kUntouched},
        {303, 20, 15},
        {304, 20, 15},
        {302, 20, kUntouched},
        {305, 20, kUntouched},
        {301, 27, kUntouched}}},
      {"a second cell starts 8 to the right; its first column stays too",
       "C*",
       400,
       100,
       1,
       {{408, 103, kUntouched},
        {409, 103, 1},
        {415, 103, 1},
        {416, 103, kUntouched},
        {411, 100, kUntouched},
        {410, 101, 1},
        {411, 101, 1}}},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.name);
    Repaint();
    Draw(c.text, c.x, c.y, c.colour);
    EXPECT_TRUE(PixelsAre(Screen(), Before(), c.facts));
  }
}

// Every code of the table, in rows of 64 characters: each pattern row lands one pixel to the
// right, bit 0 and the cell's first column stay, the background shows through.
TEST_F(TextTest, EveryCodeFollowsThePixelRule) {
  std::string low, high;
  for (int code = 0; code < 64; ++code) {
    low += static_cast<char>(code);
    high += static_cast<char>(code + 64);
  }
  EXPECT_EQ(Draw(low, 3, 100, 14), 3 + 8 * 64);
  EXPECT_EQ(Draw(high, 3, 120, 0), 3 + 8 * 64);

  ExpectedScreen expected(Before());
  expected.Text(low, 3, 100, 14).Text(high, 3, 120, 0);
  EXPECT_TRUE(ScreenMatches(Screen(), expected));

  std::vector<PixelFact> cell_columns;
  for (int i = 0; i <= 64; ++i) {
    for (int row = 0; row < 8; ++row) {
      cell_columns.push_back({3 + 8 * i, 100 + row, kUntouched});
      cell_columns.push_back({3 + 8 * i, 120 + row, kUntouched});
    }
  }
  EXPECT_TRUE(PixelsAre(Screen(), Before(), cell_columns));
}

struct AdvanceCase {
  std::string text;
  int x;
  int advanced_x;
};

TEST_F(TextTest, AdvancesXByEightPerCharacter) {
  const std::vector<AdvanceCase> cases = {
      {"", 37, 37},         {" ", 37, 45},   {"   ", 37, 61}, {"Create Shortcut", 110, 230},
      {"Next >", 366, 414}, {"_", 632, 640},
  };
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at " + std::to_string(c.x));
    Repaint();
    EXPECT_EQ(Draw(c.text, c.x, 200, 0), c.advanced_x);
    ExpectedScreen expected(Before());
    expected.Text(c.text, c.x, 200, 0);
    EXPECT_TRUE(ScreenMatches(Screen(), expected));
  }
}

TEST_F(TextTest, EmptyTextAndSpacesDrawNothing) {
  Draw("", 50, 50, 0);
  Draw("    ", 50, 60, 0);
  EXPECT_TRUE(ScreensEqual(Screen(), Before()));
}

TEST_F(TextTest, FirstColumnOfTheTextIsNeverTouched) {
  Draw("Create Shortcut", 110, 106, 15);
  std::vector<PixelFact> column;
  for (int y = 100; y < 120; ++y) {
    column.push_back({110, y, kUntouched});
  }
  EXPECT_TRUE(PixelsAre(Screen(), Before(), column));
}

struct JoinCase {
  std::string first, second;
  int x, y;
};

TEST_F(TextTest, TwoCallsAtTheReturnedXEqualOneJoinedCall) {
  const std::vector<JoinCase> cases = {
      {"Create ", "Shortcut", 110, 106}, {"", "Next >", 366, 296},
      {"Next >", "", 366, 296},          {"_", "_", 0, 0},
      {"a\"b", "~\x7f", 600, 472},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE("\"" + c.first + "\" + \"" + c.second + "\"");
    Repaint();
    const int after_first = Draw(c.first, c.x, c.y, 0);
    const int after_second = Draw(c.second, after_first, c.y, 0);

    auto joined = std::make_unique<RecordedMachine>();
    pixel_expect::PaintBackground(joined->machine.display.surface);
    int16_t joined_x = static_cast<int16_t>(c.x);
    DrawText(joined->machine, c.first + c.second, joined_x, static_cast<int16_t>(c.y), 0);

    EXPECT_EQ(after_second, joined_x);
    EXPECT_TRUE(ScreensEqual(Screen(), joined->machine.display.surface));
  }
}

struct EdgeCase {
  std::string text;
  int x, y;
};

// Cells that run past x 639 are cut there: nothing wraps onto the next row's left end.
TEST_F(TextTest, TextIsCutAtTheRightScreenEdge) {
  const std::vector<EdgeCase> cases = {
      {"_", 636, 176},                           // row 183: x+1..x+3 are 637..639
      {"_", 632, 300},                           // the whole row 633..639 fits
      {"ABCDEFGH", 600, 200}, {"**", 630, 472},  // the bottom rows of the screen
      {"Name", 640, 10},                         // wholly off the screen
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at " + std::to_string(c.x));
    Repaint();
    EXPECT_EQ(Draw(c.text, c.x, c.y, 0), c.x + 8 * static_cast<int>(c.text.size()));
    ExpectedScreen expected(Before());
    expected.Text(c.text, c.x, c.y, 0);
    EXPECT_TRUE(ScreenMatches(Screen(), expected));
  }

  Repaint();
  Draw("_", 636, 176, 0);
  EXPECT_TRUE(PixelsAre(Screen(), Before(),
                        {{636, 183, kUntouched},
                         {637, 183, 0},
                         {639, 183, 0},
                         {0, 184, kUntouched},
                         {1, 184, kUntouched},
                         {2, 184, kUntouched},
                         {3, 184, kUntouched}}));
}

TEST_F(TextTest, LeavesTheDataSegmentSelected) {
  for (const std::string text : {"", "Next >"}) {
    SCOPED_TRACE("\"" + text + "\"");
    platform::SelectSegment(M(), 0x1234);
    Draw(text, 10, 10, 0);
    EXPECT_TRUE(M().memory.data_selected);
  }
}

}  // namespace
