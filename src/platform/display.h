// The graphics mode and the one drawing operation through which every pixel is set.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/surface.h"

namespace platform {

struct Machine;

struct Point {
  int16_t x = 0, y = 0;
};

enum LineKind : int16_t {
  kLine = 0,
  kOutline = 1,
  kFilled = 2,
};

inline constexpr int16_t kSolid = -1;  // style mask with all 16 bits set

struct Display {
  Surface surface;
  bool graphics_mode = false;
  // The pending points: each holds a place only while given. Plain flags rather than optionals,
  // whose reset tests before it stores, in the path of every character row.
  Point first_point;
  Point second_point;
  bool first_given = false;
  bool second_given = false;
  Point current_point;
};

// Mode 12: 640x480, 16 colours, every pixel 0. "Illegal function call" when the host has no
// display.
void SetGraphicsMode(Machine& machine);
inline void SetFirstPoint(Machine& machine, int16_t x, int16_t y);
inline void SetSecondPoint(Machine& machine, int16_t x, int16_t y);

// kLine: first point to second; kOutline: the rectangle with the two points as corners; kFilled:
// that rectangle filled (style unused). Without a first point the current point is used. The style
// mask starts at bit 15 on the first visited pixel; a horizontal line is always walked from its
// left end, a vertical one from the first point. Pixels off the screen are skipped but keep their
// place in the style. Consumes both points; the current point becomes the second point. "Illegal
// function call" outside the graphics mode or without a second point.
inline void DrawLine(Machine& machine, int16_t colour, int16_t style, int16_t kind);
// SetFirstPoint(x1, y1), SetSecondPoint(x2, y2) and DrawLine in one call, with the same effect:
// the line drawn, neither point left given, the current point (x2, y2). For callers that draw
// many short lines, such as text, so that the points need not pass through the pending state.
inline void DrawLineFromTo(Machine& machine, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                           int16_t colour, int16_t style, int16_t kind);

namespace detail {
// DrawLine's cases other than a character row, and its failure (the points already consumed).
void DrawShape(Machine& machine, Point a, Point b, uint8_t colour, uint16_t style, int16_t kind);
[[noreturn]] void DrawLineFailure(Machine& machine);
}  // namespace detail

}  // namespace platform

// DrawLine and the point setters are defined inline in machine.h, where the machine is complete,
// so that text, eight lines a character, costs little more than its pixels.
#include "platform/machine.h"
