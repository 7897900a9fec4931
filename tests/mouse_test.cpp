// The mouse bridge and the driver behind it: nested show and hide, the button bits, inclusive
// rectangles with 16-bit sums, and status requests that see the mouse as it is at the request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_machine.h"
#include "platform/mouse_driver.h"
#include "pointer/mouse.h"
#include "script_steps.h"
#include "wizard/startup.h"
#include "wizard/texts.h"

using pointer::MouseCall;
using pointer::MouseHide;
using pointer::MouseInRect;
using pointer::MouseShow;
using pointer::MouseStatus;
using wizard::BuildMouseRoutine;
using wizard::TextOf;
using wizard::WizardText;

using namespace platform;

namespace {

struct MouseRun : HeadlessMachine {
  explicit MouseRun(std::vector<headless::ScriptStep> steps = IdleSteps())
      : HeadlessMachine(std::move(steps)) {
    machine.shared.mouseRoutine = BuildMouseRoutine();
  }
  void PointerAt(int16_t x, int16_t y, uint16_t buttons = 0) {
    machine.mouse.state = {x, y, buttons};
  }
};

TEST(MouseDriver, StartsHiddenWithTheCounterAtMinus1) {
  MouseRun run;
  EXPECT_EQ(run.machine.mouse.counter, -1);
  EXPECT_FALSE(run.host.PointerVisible());
}

TEST(MouseShowHide, NestInTheDriver) {
  struct Case {
    const char* requests;  // S = MouseShow, H = MouseHide
    std::vector<int> counters;
    bool visible;
  };
  const Case cases[] = {
      {"S", {0}, true},
      {"SS", {0, 0}, true},  // a show never raises the counter above 0
      {"H", {-2}, false},
      {"HS", {-2, -1}, false},
      {"HSS", {-2, -1, 0}, true},
      {"SH", {0, -1}, false},
      {"SHS", {0, -1, 0}, true},
      {"SHHS", {0, -1, -2, -1}, false},  // two hides and one show: still hidden
      {"SSSH", {0, 0, 0, -1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requests);
    MouseRun run;
    std::vector<std::string> expected_trace;
    for (size_t i = 0; c.requests[i] != '\0'; ++i) {
      const bool show = c.requests[i] == 'S';
      show ? MouseShow(run.machine) : MouseHide(run.machine);
      EXPECT_EQ(run.machine.mouse.counter, c.counters[i]) << "after request " << i + 1;
      expected_trace.push_back(std::string("0 ") + (show ? "show " : "hide ") +
                               std::to_string(c.counters[i]));
    }
    EXPECT_EQ(run.host.PointerVisible(), c.visible);
    EXPECT_EQ(run.TraceLines(), expected_trace);
  }
}

TEST(MouseStatus, ReportsLeftAndRightAsMinus1AndNeverTheMiddle) {
  struct Case {
    uint16_t buttons;
    int16_t left, right;
  };
  const Case cases[] = {
      {0, 0, 0}, {1, -1, 0}, {2, 0, -1}, {3, -1, -1},
      {4, 0, 0}, {5, -1, 0}, {6, 0, -1}, {7, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    MouseRun run;
    run.PointerAt(639, 479, c.buttons);
    int16_t left = 99, right = 99, x = 0, y = 0;
    MouseStatus(run.machine, left, right, x, y);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
  }
}

TEST(MouseCall, ReachesTheDriverWhateverOtherStringsDid) {
  MouseRun run;
  MouseShow(run.machine);
  run.machine.shared.fieldResult = "a new entry";
  TextOf(run.machine, WizardText::kCommandLine).assign(300, 'x');
  run.machine.shared.fieldResult.clear();
  run.PointerAt(12, 34, kRightButton);
  int16_t ax = 3, bx = 0, cx = 0, dx = 0;
  MouseCall(run.machine, ax, bx, cx, dx);
  EXPECT_EQ(bx, kRightButton);
  EXPECT_EQ(cx, 12);
  EXPECT_EQ(dx, 34);
  MouseHide(run.machine);
  EXPECT_EQ(run.machine.mouse.counter, -1);
}

TEST(MouseCall, WithoutTheBuiltRoutineIsAnIllegalFunctionCall) {
  HeadlessMachine run;  // mouseRoutine still empty
  const auto end = EndOf([&] { MouseShow(run.machine); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->kind, EndKind::kError);
  EXPECT_EQ(end->error, 5);
}

TEST(MouseInRect, TestsInclusiveBoundsWithWrappingSums) {
  struct Case {
    const char* name;
    int16_t x, y, width, height;
    int16_t px, py;
    int16_t expected;
  };
  const Case cases[] = {
      {"top left corner", 110, 180, 304, 10, 110, 180, -1},
      {"bottom right corner x + width, y + height", 110, 180, 304, 10, 414, 190, -1},
      {"inside", 110, 180, 304, 10, 200, 185, -1},
      {"one left of x", 110, 180, 304, 10, 109, 185, 0},
      {"one right of x + width", 110, 180, 304, 10, 415, 185, 0},
      {"one above y", 110, 180, 304, 10, 200, 179, 0},
      {"one below y + height", 110, 180, 304, 10, 200, 191, 0},
      {"width and height 0: the one pixel", 50, 60, 0, 0, 50, 60, -1},
      {"width 0: the next column is out", 50, 60, 0, 0, 51, 60, 0},
      {"negative width leaves nothing", 100, 100, -1, 10, 100, 105, 0},
      {"x + width wraps to negative", 100, 100, 32767, 10, 200, 105, 0},
      {"y + height wraps to negative", 100, 100, 10, 32767, 105, 200, 0},
      {"sums just below the wrap", 100, 100, 32667, 32667, 639, 479, -1},
      {"x + width wraps to positive", -32768, 0, -1, 479, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MouseRun run;
    run.PointerAt(c.px, c.py);
    EXPECT_EQ(MouseInRect(run.machine, c.x, c.y, c.width, c.height), c.expected);
  }
}

TEST(MouseInRect, LooksAtThePositionOnlyAndMakesOneFreshStatusRequest) {
  for (const int buttons : {0, 1, 2, 3}) {
    SCOPED_TRACE(buttons);
    MouseRun run;
    run.PointerAt(300, 200, static_cast<uint16_t>(buttons));
    const uint64_t before = run.host.NowMs();
    EXPECT_EQ(MouseInRect(run.machine, 290, 190, 20, 20), -1);
    EXPECT_EQ(run.host.NowMs(), before + 1);
    run.PointerAt(311, 200, static_cast<uint16_t>(buttons));
    EXPECT_EQ(MouseInRect(run.machine, 290, 190, 20, 20), 0);
    EXPECT_EQ(run.host.NowMs(), before + 2);
  }
}

// What a status request sees: the left button and the position.
struct Sight {
  int16_t left, x, y;
};

TEST(MouseDriver, EachStatusRequestSeesTheStateTheScriptHasSetByThen) {
  using Step = headless::ScriptStep;
  const auto move = script_steps::MoveStep;
  const auto button = [](bool down) { return script_steps::ButtonStep(kLeftButton, down); };
  // Slots due at 16, 32, 48 and 64 ms.
  const std::vector<Step> steps = {move(100, 50), button(true), button(false), move(30, 40)};
  struct Case {
    const char* name;
    uint64_t wait_until_ms;  // the clock is moved here first (as a tone's wait moves it)
    int requests;            // then this many status requests; the last one is looked at
    Sight sight;
  };
  const Case cases[] = {
      {"before the first step", 0, 15, {0, 320, 240}},
      {"after the move", 0, 16, {0, 100, 50}},
      {"while the button is down", 0, 32, {-1, 100, 50}},
      {"the last request before the release", 0, 47, {-1, 100, 50}},
      {"after the release", 0, 48, {0, 100, 50}},
      // A press and its release that fall due together are not played back one by one: the
      // request sees the buttons as the steps left them.
      {"press and release due together", 47, 1, {0, 100, 50}},
      {"every step due at once", 100, 1, {0, 30, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Step> padded = steps;
    padded.resize(100);
    MouseRun run(padded);
    run.host.WaitUntilMs(c.wait_until_ms);
    int16_t left = 0, right = 0, x = 0, y = 0;
    for (int i = 0; i < c.requests; ++i) {
      MouseStatus(run.machine, left, right, x, y);
    }
    EXPECT_EQ(left, c.sight.left);
    EXPECT_EQ(x, c.sight.x);
    EXPECT_EQ(y, c.sight.y);
  }
}

}  // namespace
