// The bridge to the mouse driver and the pointer queries built on it. Truth values are -1 and 0.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace pointer {

// One driver request: AX, BX, CX and DX go in and come back as the driver left them. Runs the
// routine in `mouseRoutine`, whose address is taken anew at every call.
void MouseCall(platform::Machine& machine, int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);

void MouseShow(platform::Machine& machine);
void MouseHide(platform::Machine& machine);

// left and right are -1 when down, else 0; the middle button is not reported.
void MouseStatus(platform::Machine& machine, int16_t& left, int16_t& right, int16_t& x, int16_t& y);

// -1 when a fresh pointer position lies in x..x+width by y..y+height, all bounds inclusive; the
// sums wrap around in 16 bits.
int16_t MouseInRect(platform::Machine& machine, int16_t x, int16_t y, int16_t width,
                    int16_t height);

}  // namespace pointer
