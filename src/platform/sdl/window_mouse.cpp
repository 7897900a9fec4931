#include "platform/sdl/window_mouse.h"

namespace platform::sdl {

void WindowMouse::Move(Point at) {
  now_.x = at.x;
  now_.y = at.y;
  changed_ = true;
}

void WindowMouse::Button(uint16_t bit, bool down, Point at, uint64_t now_ms) {
  Move(at);
  if (down) {
    now_.buttons |= bit;
    pressed_ |= bit;
    pressed_ms_ = now_ms;
  } else {
    now_.buttons &= static_cast<uint16_t>(~bit);
  }
}

void WindowMouse::ReleaseAll(Point at) {
  Move(at);
  now_.buttons = 0;
}

MouseSample WindowMouse::Status(uint64_t asked_ms) {
  MouseSample seen = now_;
  if (pressed_ms_ >= asked_ms || asked_ms - pressed_ms_ <= kClickKeptMs) {
    seen.buttons |= pressed_;
  }
  pressed_ = 0;
  changed_ = false;
  return seen;
}

}  // namespace platform::sdl
