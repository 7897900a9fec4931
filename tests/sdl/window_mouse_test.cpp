// The window's mouse as the driver reports it: every status request sees the pointer and the
// buttons as they are then; a click quicker than the gap between two requests is seen once as
// held, and a button change older than kClickKeptMs at the next request is dropped.
#include "platform/sdl/window_mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::sdl {
namespace {

// One thing that happens, at a time in milliseconds: "m" a move, "d"/"u" a press or release of
// the left button ("rd"/"ru" the right), "f" the focus lost, "s" a status request, whose sight is
// checked.
struct Happening {
  const char* what;
  uint64_t ms;
  int16_t x = 0, y = 0;
  uint16_t buttons_seen = 0;  // for "s": the buttons the request reports
};

struct Case {
  const char* name;
  std::vector<Happening> happenings;
};

TEST(WindowMouse, StatusRequestsSeeTheMouseAsItIsAndAQuickClickOnce) {
  constexpr uint16_t kLeft = kLeftButton, kRight = kRightButton;
  const Case cases[] = {
      {"the driver's start", {{"s", 0, 320, 240, 0}}},
      {"moves: only the latest counts", {{"m", 1, 5, 6}, {"m", 2, 7, 8}, {"s", 3, 7, 8, 0}}},
      {"a press held across requests",
       {{"d", 1, 10, 20},
        {"s", 2, 10, 20, kLeft},
        {"s", 500, 10, 20, kLeft},
        {"u", 501, 10, 20},
        {"s", 502, 10, 20, 0}}},
      {"a quick click in one batch is seen once as held",
       {{"d", 100, 30, 40}, {"u", 100, 30, 40}, {"s", 101, 30, 40, kLeft}, {"s", 102, 30, 40, 0}}},
      {"... at the pointer as it is now",
       {{"d", 100, 30, 40}, {"u", 100, 30, 40}, {"m", 100, 300, 400}, {"s", 100, 300, 400, kLeft}}},
      {"... until kClickKeptMs after the press",
       {{"d", 100, 30, 40}, {"u", 104, 30, 40}, {"s", 100 + kClickKeptMs, 30, 40, kLeft}}},
      {"a click taken while the request waits for input is fresh",
       {{"d", 100, 30, 40}, {"u", 101, 30, 40}, {"s", 99, 30, 40, kLeft}}},
      {"an older click is dropped, never played back",
       {{"d", 100, 30, 40},
        {"u", 101, 30, 40},
        {"s", 101 + kClickKeptMs, 30, 40, 0},
        {"s", 2000, 30, 40, 0}}},
      {"a click during an entry (no status requests) is over after it",
       {{"s", 0, 320, 240, 0},
        {"d", 50, 250, 300},
        {"u", 130, 250, 300},
        {"m", 200, 500, 400},
        {"s", 900, 500, 400, 0}}},
      {"a click seen held by one request is not seen again",
       {{"d", 10, 1, 2}, {"s", 11, 1, 2, kLeft}, {"u", 12, 1, 2}, {"s", 13, 1, 2, 0}}},
      {"two buttons clicked together",
       {{"d", 10, 1, 2},
        {"rd", 10, 1, 2},
        {"u", 11, 1, 2},
        {"ru", 11, 1, 2},
        {"s", 12, 1, 2, kLeft | kRight},
        {"s", 13, 1, 2, 0}}},
      {"a release and a new press between two requests: held",
       {{"d", 10, 1, 2},
        {"s", 11, 1, 2, kLeft},
        {"u", 12, 1, 2},
        {"d", 13, 1, 2},
        {"s", 14, 1, 2, kLeft}}},
      {"the focus lost with the button held: released",
       {{"d", 10, 1, 2}, {"s", 11, 1, 2, kLeft}, {"f", 12, 50, 60}, {"s", 13, 50, 60, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowMouse mouse;
    int step = 0;
    for (const Happening& h : c.happenings) {
      SCOPED_TRACE(++step);
      const std::string what = h.what;
      const Point at{h.x, h.y};
      if (what == "m") {
        mouse.Move(at);
      } else if (what == "d" || what == "u") {
        mouse.Button(kLeftButton, what == "d", at, h.ms);
      } else if (what == "rd" || what == "ru") {
        mouse.Button(kRightButton, what == "rd", at, h.ms);
      } else if (what == "f") {
        mouse.ReleaseAll(at);
      } else {
        ASSERT_EQ(what, "s");
        const MouseSample seen = mouse.Status(h.ms);
        EXPECT_EQ(seen.buttons, h.buttons_seen);
        EXPECT_EQ(seen.x, h.x);
        EXPECT_EQ(seen.y, h.y);
      }
    }
  }
}

TEST(WindowMouse, TellsWhetherAnythingChangedSinceTheLastStatusRequest) {
  WindowMouse mouse;
  EXPECT_FALSE(mouse.Changed());
  mouse.Move({1, 2});
  EXPECT_TRUE(mouse.Changed());
  mouse.Status(0);
  EXPECT_FALSE(mouse.Changed());
  mouse.Button(kLeftButton, true, {1, 2}, 5);
  EXPECT_TRUE(mouse.Changed());
  mouse.Status(6);
  EXPECT_FALSE(mouse.Changed());
}

}  // namespace
}  // namespace platform::sdl
