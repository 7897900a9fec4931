#include "toolkit/button.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "painted_screen.h"
#include "pixel_expect.h"
#include "platform/headless/script.h"
#include "platform/mouse_driver.h"
#include "platform/program_end.h"
#include "pointer/mouse.h"
#include "recording_host.h"
#include "script_steps.h"
#include "widget_look.h"

using pointer::MouseShow;
using toolkit::DrawButton;
using toolkit::kPressed;
using toolkit::kRaised;
using toolkit::PressButton;

namespace {

using pixel_expect::ExpectedScreen;
using pixel_expect::kUntouched;
using pixel_expect::PixelsAre;
using pixel_expect::ScreenMatches;
using platform::MouseSample;
using platform::headless::ScriptStep;
using script_steps::MoveStep;
using script_steps::WaitStep;

// The finished button over the screen as it was.
ExpectedScreen ExpectedButton(const platform::Surface& before, int x, int y, bool pressed,
                              const std::string& caption) {
  ExpectedScreen expected(before);
  widget_look::PaintButton(expected, x, y, caption, pressed);
  return expected;
}

struct ButtonCase {
  std::string caption;
  int x, y;
};

class DrawButtonTest : public PaintedScreenTest {
 protected:
  void Draw(int x, int y, int16_t state, const std::string& caption) {
    DrawButton(M(), static_cast<int16_t>(x), static_cast<int16_t>(y), state, caption);
  }
};

TEST_F(DrawButtonTest, RaisedAndPressedBevels) {
  const std::vector<ButtonCase> cases = {
      {"Next >", 340, 288}, {"Finish", 340, 288}, {"Cancel", 210, 288}, {"", 20, 30}, {"A", 0, 0},
  };
  for (const ButtonCase& c : cases) {
    for (const bool pressed : {false, true}) {
      SCOPED_TRACE("\"" + c.caption + "\"" + (pressed ? " pressed" : " raised"));
      Repaint();
      Draw(c.x, c.y, pressed ? kPressed : kRaised, c.caption);
      EXPECT_TRUE(ScreenMatches(Screen(), ExpectedButton(Before(), c.x, c.y, pressed, c.caption)));
    }
  }
}

// "Next >" at (340, 288) covers (340, 288)-(440, 311); "N" row 0 is C6h: x+1, x+2, x+6, x+7.
TEST_F(DrawButtonTest, NextButtonRaised) {
  Draw(340, 288, kRaised, "Next >");
  EXPECT_TRUE(PixelsAre(Screen(), Before(),
                        {
                            {340, 288, kUntouched}, {341, 289, kUntouched}, {341, 300, kUntouched},
                            {439, 300, kUntouched}, {440, 311, kUntouched}, {400, 310, kUntouched},
                            {342, 290, 15},         {437, 290, 15},         {438, 290, 8},
                            {436, 291, 15},         {437, 291, 8},          {342, 308, 15},
                            {342, 309, 8},          {343, 307, 15},         {343, 308, 8},
                            {438, 309, 8},          {344, 292, 7},          {436, 307, 7},
                            {366, 296, 7},  // caption cell starts at 366; its column stays
                            {367, 296, 0},          {368, 296, 0},          {369, 296, 7},
                            {372, 296, 0},          {373, 296, 0},          {374, 296, 7},
                        }));
}

TEST_F(DrawButtonTest, NextButtonPressed) {
  Draw(340, 288, kPressed, "Next >");
  EXPECT_TRUE(PixelsAre(Screen(), Before(),
                        {
                            {341, 289, kUntouched},
                            {439, 310, kUntouched},
                            {342, 290, 8},
                            {343, 307, 8},
                            {438, 290, 15},
                            {342, 309, 15},
                            {437, 308, 15},
                            {367, 296, 7},  // the caption moved down a row and right a column
                            {368, 296, 7},
                            {367, 297, 7},
                            {368, 297, 0},
                            {369, 297, 0},
                            {370, 297, 7},
                            {373, 297, 0},
                            {374, 297, 0},
                        }));
}

TEST_F(DrawButtonTest, EmptyCaptionGivesA53PixelButton) {
  Draw(20, 30, kRaised, "");
  // x2 = 72: the dark column at x2 - 2 = 70, then two untouched columns.
  EXPECT_TRUE(PixelsAre(Screen(), Before(),
                        {{69, 32, 15},
                         {70, 32, 8},
                         {70, 51, 8},
                         {71, 40, kUntouched},
                         {72, 40, kUntouched},
                         {46, 38, 7},
                         {47, 38, 7}}));
}

TEST_F(DrawButtonTest, RaisedAfterPressedLeavesNoTrace) {
  for (const ButtonCase& c : {ButtonCase{"Next >", 340, 288}, ButtonCase{"", 20, 30}}) {
    SCOPED_TRACE("\"" + c.caption + "\"");
    Repaint();
    Draw(c.x, c.y, kPressed, c.caption);
    Draw(c.x, c.y, kRaised, c.caption);
    EXPECT_TRUE(ScreenMatches(Screen(), ExpectedButton(Before(), c.x, c.y, false, c.caption)));
  }
}

// "Next >" at (340, 288): the tracker's rectangle is (340, 288)-(440, 311), edges included.
ScriptStep ReleaseLeft() {
  return script_steps::ButtonStep(platform::kLeftButton, false);
}

struct PressCase {
  const char* name;
  MouseSample at_entry;
  std::vector<ScriptStep> steps;
  bool pointer_shown;  // at entry; the pages call with it hidden
  bool leaves;
};

class PressButtonTest : public PaintedScreenTest {};

TEST_F(PressButtonTest, PathsAndPointerBalance) {
  constexpr uint16_t kDown = platform::kLeftButton;
  constexpr uint16_t kRight = platform::kRightButton;
  const std::vector<PressCase> cases = {
      {"release inside", {360, 300, kDown}, {WaitStep(), ReleaseLeft()}, false, false},
      {"release inside, pointer shown", {360, 300, kDown}, {ReleaseLeft()}, true, false},
      {"release on the bottom right corner",
       {360, 300, kDown},
       {MoveStep(440, 311), WaitStep(), ReleaseLeft()},
       false,
       false},
      {"release on the top left corner", {340, 288, kDown}, {ReleaseLeft()}, false, false},
      {"already released on entry", {360, 300, 0}, {}, false, false},
      // The right button is not looked at.
      {"release with the right button held",
       {360, 300, kDown | kRight},
       {WaitStep(), ReleaseLeft()},
       false,
       false},
      {"right button alone on entry", {360, 300, kRight}, {}, false, false},
      {"dragged off to the right",
       {360, 300, kDown},
       {WaitStep(), MoveStep(441, 300)},
       false,
       true},
      {"dragged off below", {360, 300, kDown}, {MoveStep(360, 312)}, false, true},
      {"dragged off to the left", {360, 300, kDown}, {MoveStep(339, 300)}, false, true},
      {"dragged off above", {360, 300, kDown}, {MoveStep(360, 287)}, false, true},
      {"dragged off, pointer shown", {360, 300, kDown}, {MoveStep(300, 300)}, true, true},
      {"entered up and outside", {300, 300, 0}, {}, false, true},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart(c.steps);
    Host().keep_screens = true;
    M().mouse.state = c.at_entry;
    if (c.pointer_shown) {
      MouseShow(M());
    }
    const int counter = M().mouse.counter;
    Host().Watch(M());

    try {
      PressButton(M(), 340, 288, "Next >");
    } catch (const platform::ProgramEnd&) {
      ADD_FAILURE() << "still tracking when the script ran out";
      continue;
    }
    Host().NoteDrawing(M());

    // The tracker decides only once the last step has been seen.
    EXPECT_GE(Host().NowMs(), platform::headless::kStepMs * c.steps.size());
    const std::string bevel = DrawnEvent(342, 290, 438, 309);
    std::vector<std::string> events = {bevel};
    if (c.leaves) {
      events.push_back("hide " + std::to_string(counter - 1));
      events.push_back(bevel);
      events.push_back("show " + std::to_string(counter));
    } else {
      events.push_back(bevel);
    }
    EXPECT_EQ(Host().Events(), events);
    EXPECT_EQ(M().mouse.counter, counter);

    ASSERT_EQ(Host().Screens().size(), 2U);
    EXPECT_TRUE(
        ScreenMatches(Host().Screens()[0], ExpectedButton(Before(), 340, 288, true, "Next >")));
    EXPECT_TRUE(ScreenMatches(Screen(), ExpectedButton(Before(), 340, 288, false, "Next >")));
  }
}

}  // namespace
