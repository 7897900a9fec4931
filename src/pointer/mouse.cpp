#include "pointer/mouse.h"

#include "platform/memory_window.h"

namespace pointer {

using platform::Machine;

void MouseCall(Machine& machine, int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
  platform::SelectDataSegment(machine);
  // The routine's storage may have moved since the last call.
  const uint16_t offset = platform::TextAddress(machine, machine.shared.mouseRoutine);
  platform::CallCode(machine, offset, ax, bx, cx, dx);
}

void MouseShow(Machine& machine) {
  int16_t ax = 1, bx = 0, cx = 0, dx = 0;
  MouseCall(machine, ax, bx, cx, dx);
}

void MouseHide(Machine& machine) {
  int16_t ax = 2, bx = 0, cx = 0, dx = 0;
  MouseCall(machine, ax, bx, cx, dx);
}

void MouseStatus(Machine& machine, int16_t& left, int16_t& right, int16_t& x, int16_t& y) {
  int16_t ax = 3, bx = 0, cx = 0, dx = 0;
  MouseCall(machine, ax, bx, cx, dx);
  left = (bx & 1) ? -1 : 0;
  right = (bx & 2) ? -1 : 0;
  x = cx;
  y = dx;
}

int16_t MouseInRect(Machine& machine, int16_t x, int16_t y, int16_t width, int16_t height) {
  int16_t left = 0, right = 0, px = 0, py = 0;
  MouseStatus(machine, left, right, px, py);
  const auto right_edge =
      static_cast<int16_t>(static_cast<uint16_t>(x) + static_cast<uint16_t>(width));
  const auto bottom_edge =
      static_cast<int16_t>(static_cast<uint16_t>(y) + static_cast<uint16_t>(height));
  if (x <= px && px <= right_edge) {
    if (y <= py && py <= bottom_edge) {
      return -1;
    }
  }
  return 0;
}

}  // namespace pointer
