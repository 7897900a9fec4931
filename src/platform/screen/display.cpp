#include "platform/screen/display.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/screen/line.h"

namespace platform {
namespace {

bool StyleBit(uint16_t style, int k) {
  return (style >> (15 - (k & 15))) & 1;
}

bool OnScreen(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// From `left` to `right`, bit 15 of the style on `left`; the cut pixels keep their style bits.
void HorizontalLine(Surface& surface, int left, int right, int y, uint8_t colour, uint16_t style) {
  if (y < 0 || y >= kScreenHeight) {
    return;
  }
  const int from = std::max(left, 0);
  const int to = std::min(right, kScreenWidth - 1);
  if (from > to) {
    return;
  }
  if (style == 0xFFFF) {
    surface.FillRow(from, to, y, colour);
    return;
  }
  // Turn the mask so that bit 15 falls on `from`, the first pixel left after the cut.
  surface.SetPattern(from, to, y, colour, std::rotl(style, (from - left) & 15));
}

// Walks from the first point to the second, pixel by pixel.
void WalkLine(Surface& surface, Point a, Point b, uint8_t colour, uint16_t style) {
  int x = a.x;
  int y = a.y;
  const int dx = std::abs(b.x - a.x);
  const int dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1;
  const int sy = a.y < b.y ? 1 : -1;
  int error = dx + dy;
  for (int k = 0;; ++k) {
    if (StyleBit(style, k) && OnScreen(x, y)) {
      surface.Set(x, y, colour);
    }
    if (x == b.x && y == b.y) {
      return;
    }
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

void Line(Surface& surface, Point a, Point b, uint8_t colour, uint16_t style) {
  if (a.y == b.y) {
    HorizontalLine(surface, std::min(a.x, b.x), std::max(a.x, b.x), a.y, colour, style);
  } else if (a.x == b.x && style == 0xFFFF) {
    // Solid: the direction of the walk makes no difference to the pixels.
    if (a.x < 0 || a.x >= kScreenWidth) {
      return;
    }
    const int top = std::max<int>(std::min(a.y, b.y), 0);
    const int bottom = std::min<int>(std::max(a.y, b.y), kScreenHeight - 1);
    if (top <= bottom) {
      surface.FillColumn(a.x, top, bottom, colour);
    }
  } else {
    WalkLine(surface, a, b, colour, style);
  }
}

void Fill(Surface& surface, Point a, Point b, uint8_t colour) {
  const int left = std::max<int>(std::min(a.x, b.x), 0);
  const int right = std::min<int>(std::max(a.x, b.x), kScreenWidth - 1);
  const int top = std::max<int>(std::min(a.y, b.y), 0);
  const int bottom = std::min<int>(std::max(a.y, b.y), kScreenHeight - 1);
  if (left <= right && top <= bottom) {
    surface.FillRect(left, top, right, bottom, colour);
  }
}

}  // namespace

namespace detail {

void DrawShape(Machine& machine, Point a, Point b, uint8_t colour, uint16_t style, int16_t kind) {
  Surface& surface = machine.display.surface;
  switch (kind) {
    case kLine:
      Line(surface, a, b, colour, style);
      break;
    case kOutline:
      Line(surface, {a.x, b.y}, {b.x, b.y}, colour, style);
      Line(surface, {a.x, a.y}, {b.x, a.y}, colour, style);
      Line(surface, {b.x, a.y}, {b.x, b.y}, colour, style);
      Line(surface, {a.x, a.y}, {a.x, b.y}, colour, style);
      break;
    case kFilled:
      Fill(surface, a, b, colour);
      break;
    default:
      RunTimeError(machine, kIllegalFunctionCall);
  }
}

void DrawLineFailure(Machine& machine) {
  RunTimeError(machine, kIllegalFunctionCall);
}

}  // namespace detail

void SetGraphicsMode(Machine& machine) {
  if (!machine.host.EnterGraphicsMode()) {
    RunTimeError(machine, kIllegalFunctionCall);
  }
  Display& display = machine.display;
  display.graphics_mode = true;
  display.first_given = false;
  display.second_given = false;
  display.current_point = {};
  display.surface.Clear(0);
}

}  // namespace platform
