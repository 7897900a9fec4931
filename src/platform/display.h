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
  std::optional<Point> first_point;
  std::optional<Point> second_point;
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

namespace detail {
// DrawLine's cases other than a character row, and its failure.
void DrawShape(Machine& machine, Point a, Point b, uint8_t colour, uint16_t style, int16_t kind);
[[noreturn]] void DrawLineFailure(Machine& machine);
}  // namespace detail

}  // namespace platform

// DrawLine and the point setters are defined inline in machine.h, where the machine is complete,
// so that text, eight lines a character, costs little more than its pixels.
#include "platform/machine.h"
