// The window's mouse as the driver reports it: the pointer and buttons as they are at each status
// request, and a click too quick to be seen otherwise.
#pragma once

#include <cstdint>

#include "platform/mouse_driver.h"
#include "platform/screen/display.h"

namespace platform::sdl {

// A press taken no longer than this before the next status request still counts there.
inline constexpr uint64_t kClickKeptMs = 10;

class WindowMouse {
 public:
  void Move(Point at);
  // A press or release of the buttons in `bit`, at `at`, taken from the window at `now_ms`.
  void Button(uint16_t bit, bool down, Point at, uint64_t now_ms);
  // The window lost the focus: its release may go elsewhere, so nothing stays held.
  void ReleaseAll(Point at);

  // Whether anything changed since the last status request.
  bool Changed() const { return changed_; }
  // What a status request made at `asked_ms` sees: the pointer and buttons as they are now. A
  // button pressed and released again since the last request (a click quicker than the gap
  // between two requests, such as a press and its release taken in one batch of events) is seen
  // once as held, if its press was taken at most kClickKeptMs before the request was made (or
  // while the request waited for input); an older one is dropped, never played back (the entry
  // field reads no mouse, and what the buttons did meanwhile is over once it ends).
  MouseSample Status(uint64_t asked_ms);

 private:
  MouseSample now_ = kPointerStart;
  uint16_t pressed_ = 0;     // buttons pressed since the last status request
  uint64_t pressed_ms_ = 0;  // when the latest of those presses was taken
  bool changed_ = false;
};

}  // namespace platform::sdl
