#include "platform/display.h"

#include <algorithm>
#include <cstdlib>

#include "platform/machine.h"
#include "platform/program_end.h"

namespace platform {
namespace {

bool StyleBit(uint16_t style, int k) { return (style >> (15 - (k & 15))) & 1; }

bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

void HorizontalLine(Surface& surface, int x1, int x2, int y, uint8_t colour, uint16_t style) {
  const int left = std::min(x1, x2);
  const int right = std::max(x1, x2);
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
  for (int x = from; x <= to; ++x) {
    if (StyleBit(style, x - left)) {
      surface.Set(x, y, colour);
    }
  }
}

// Walks from the first point to the second; vertical lines are one case of it.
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
    HorizontalLine(surface, a.x, b.x, a.y, colour, style);
  } else {
    WalkLine(surface, a, b, colour, style);
  }
}

void Fill(Surface& surface, Point a, Point b, uint8_t colour) {
  const int left = std::max<int>(std::min(a.x, b.x), 0);
  const int right = std::min<int>(std::max(a.x, b.x), kScreenWidth - 1);
  const int top = std::max<int>(std::min(a.y, b.y), 0);
  const int bottom = std::min<int>(std::max(a.y, b.y), kScreenHeight - 1);
  if (left > right) {
    return;
  }
  for (int y = top; y <= bottom; ++y) {
    surface.FillRow(left, right, y, colour);
  }
}

}  // namespace

void SetGraphicsMode(Machine& machine) {
  if (!machine.host.EnterGraphicsMode()) {
    RunTimeError(machine, kIllegalFunctionCall);
  }
  Display& display = machine.display;
  display.graphics_mode = true;
  display.first_point.reset();
  display.second_point.reset();
  display.current_point = {};
  display.surface.Clear(0);
}

void SetFirstPoint(Machine& machine, int16_t x, int16_t y) {
  machine.display.first_point = Point{x, y};
}

void SetSecondPoint(Machine& machine, int16_t x, int16_t y) {
  machine.display.second_point = Point{x, y};
}

void DrawLine(Machine& machine, int16_t colour, int16_t style, int16_t kind) {
  Display& display = machine.display;
  const std::optional<Point> first = display.first_point;
  const std::optional<Point> second = display.second_point;
  display.first_point.reset();
  display.second_point.reset();
  if (!display.graphics_mode || !second) {
    RunTimeError(machine, kIllegalFunctionCall);
  }
  const Point a = first.value_or(display.current_point);
  const Point b = *second;
  display.current_point = b;

  // The display has four bit planes: higher bits of the colour have nowhere to go.
  const auto index = static_cast<uint8_t>(colour & 0x0F);
  const auto mask = static_cast<uint16_t>(style);
  Surface& surface = display.surface;
  switch (kind) {
    case kLine:
      Line(surface, a, b, index, mask);
      break;
    case kOutline:
      Line(surface, {a.x, b.y}, {b.x, b.y}, index, mask);
      Line(surface, {a.x, a.y}, {b.x, a.y}, index, mask);
      Line(surface, {b.x, a.y}, {b.x, b.y}, index, mask);
      Line(surface, {a.x, a.y}, {a.x, b.y}, index, mask);
      break;
    case kFilled:
      Fill(surface, a, b, index);
      break;
    default:
      RunTimeError(machine, kIllegalFunctionCall);
  }
}

}  // namespace platform
