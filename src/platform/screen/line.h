// The line operation: the pending points and DrawLine, through which every pixel is set. Inline,
// with the machine complete, so that text, eight lines a character, costs little more than its
// pixels.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace platform {

enum LineKind : int16_t {
  kLine = 0,
  kOutline = 1,
  kFilled = 2,
};

inline constexpr int16_t kSolid = -1;  // style mask with all 16 bits set

namespace detail {
// DrawLine's cases other than a character row, and its failure (the points already consumed).
void DrawShape(Machine& machine, Point a, Point b, uint8_t colour, uint16_t style, int16_t kind);
[[noreturn]] void DrawLineFailure(Machine& machine);
}  // namespace detail

inline void SetFirstPoint(Machine& machine, int16_t x, int16_t y) {
  machine.display.first_point = Point{x, y};
  machine.display.first_given = true;
}

inline void SetSecondPoint(Machine& machine, int16_t x, int16_t y) {
  machine.display.second_point = Point{x, y};
  machine.display.second_given = true;
}

namespace detail {

// DrawLine once its points are consumed and the current point moved: a line of 8 pixels in one
// row, the shape of every character row, is one 8-byte store; the rest goes to DrawShape.
inline void DrawConsumedLine(Machine& machine, Point a, Point b, int16_t colour, int16_t style,
                             int16_t kind) {
  // The display has four bit planes: higher bits of the colour have nowhere to go.
  const auto index = static_cast<uint8_t>(colour & 0x0F);
  const auto mask = static_cast<uint16_t>(style);
  const int left = a.x < b.x ? a.x : b.x;
  if (kind == kLine && a.y == b.y && (a.x - b.x == 7 || b.x - a.x == 7) &&
      static_cast<unsigned>(left) <= kScreenWidth - 8 &&
      static_cast<unsigned>(a.y) < kScreenHeight && mask != 0xFFFF) {
    machine.display.surface.SetEight(left, a.y, index, static_cast<uint8_t>(mask >> 8));
    return;
  }
  DrawShape(machine, a, b, index, mask, kind);
}

}  // namespace detail

// kLine: first point to second; kOutline: the rectangle with the two points as corners; kFilled:
// that rectangle filled (style unused). Without a first point the current point is used. The style
// mask starts at bit 15 on the first visited pixel; a horizontal line is always walked from its
// left end, a vertical one from the first point. Pixels off the screen are skipped but keep their
// place in the style. Consumes both points; the current point becomes the second point. "Illegal
// function call" outside the graphics mode or without a second point.
inline void DrawLine(Machine& machine, int16_t colour, int16_t style, int16_t kind) {
  Display& display = machine.display;
  // Both pending points are consumed whatever follows, a failure included.
  const bool first_given = display.first_given;
  const bool second_given = display.second_given;
  display.first_given = false;
  display.second_given = false;
  if (!display.graphics_mode || !second_given) [[unlikely]] {
    detail::DrawLineFailure(machine);
  }
  const Point a = first_given ? display.first_point : display.current_point;
  const Point b = display.second_point;
  display.current_point = b;
  detail::DrawConsumedLine(machine, a, b, colour, style, kind);
}

// SetFirstPoint(x1, y1), SetSecondPoint(x2, y2) and DrawLine in one call, with the same effect:
// the line drawn, neither point left given, the current point (x2, y2). For callers that draw
// many short lines, such as text, so that the points need not pass through the pending state.
inline void DrawLineFromTo(Machine& machine, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                           int16_t colour, int16_t style, int16_t kind) {
  Display& display = machine.display;
  display.first_given = false;
  display.second_given = false;
  if (!display.graphics_mode) [[unlikely]] {
    detail::DrawLineFailure(machine);
  }
  display.current_point = Point{x2, y2};
  // A character row: 8 pixels drawn right to left, all on the screen. Tested in the terms the
  // text renderer passes, so that its calls need few instructions.
  if (kind == kLine && y1 == y2 && x1 - x2 == 7 && static_cast<unsigned>(x2) <= kScreenWidth - 8 &&
      static_cast<unsigned>(y2) < kScreenHeight && style != kSolid) {
    machine.display.surface.SetEight(x2, y2, static_cast<uint8_t>(colour & 0x0F),
                                     static_cast<uint8_t>(static_cast<uint16_t>(style) >> 8));
    return;
  }
  detail::DrawConsumedLine(machine, Point{x1, y1}, Point{x2, y2}, colour, style, kind);
}

// A character cell's pattern rows as one word, row r in byte r, each row's bits one place right:
// bit 7 on x + 1, bit 0 gone. What Surface::SetCell and SetCells take.
inline uint64_t CellRows(const std::array<uint8_t, 8>& patterns) {
  uint64_t rows = 0;
  for (int r = 0; r < 8; ++r) {
    rows |= uint64_t{patterns[r]} << (8 * r);
  }
  return (rows >> 1) & 0x7F7F7F7F7F7F7F7F;
}

// Whether `count` character cells side by side from (x, y) all lie on the screen in the graphics
// mode, where a cell is drawn in one pass.
inline bool CellsOnScreen(const Display& display, int16_t x, int16_t y, int count) {
  return count >= 1 && count <= kScreenWidth / 8 && display.graphics_mode && x >= 0 &&
         x + 8 * (count - 1) <= kScreenWidth - 8 && static_cast<unsigned>(y) <= kScreenHeight - 8;
}

// The eight lines of a character cell at (x, y): for r = 0 .. 7, DrawLineFromTo(x + 7, y + r, x,
// y + r, colour, patterns[r] * 128, kLine), with the same effect. A row so drawn puts pattern bit 7
// on x + 1 and never draws bit 0. A cell on the screen is drawn in one pass.
inline void DrawCharacterRows(Machine& machine, int16_t x, int16_t y, int16_t colour,
                              const std::array<uint8_t, 8>& patterns) {
  Display& display = machine.display;
  if (CellsOnScreen(display, x, y, 1)) [[likely]] {
    display.first_given = false;
    display.second_given = false;
    display.current_point = Point{x, static_cast<int16_t>(y + 7)};
    display.surface.SetCell(x, y, static_cast<uint8_t>(colour & 0x0F), CellRows(patterns));
    return;
  }
  for (int r = 0; r < 8; ++r) {
    const auto row_y = static_cast<int16_t>(y + r);
    DrawLineFromTo(machine, static_cast<int16_t>(x + 7), row_y, x, row_y, colour,
                   static_cast<int16_t>(patterns[r] * 128), kLine);
  }
}

// DrawCharacterRows for `count` cells side by side from (x, y), cell i at x + 8i with the rows
// cells[i] (as CellRows gives them), with the same effect. CellsOnScreen must hold.
inline void DrawCharacterCells(Machine& machine, int16_t x, int16_t y, int16_t colour,
                               const uint64_t* cells, int count) {
  Display& display = machine.display;
  display.first_given = false;
  display.second_given = false;
  display.current_point =
      Point{static_cast<int16_t>(x + 8 * (count - 1)), static_cast<int16_t>(y + 7)};
  display.surface.SetCells(x, y, static_cast<uint8_t>(colour & 0x0F), cells, count);
}

}  // namespace platform
