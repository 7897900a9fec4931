// Everything one run of the program owns: the machine it runs on and its global strings. A fresh
// Machine for every run lets one process run the wizard many times over.
#pragma once

#include "platform/display.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/memory_window.h"
#include "platform/mouse_driver.h"
#include "platform/shared_strings.h"
#include "platform/tone.h"

namespace platform {

struct Machine {
  explicit Machine(Host& run_host, FileSystem& file_system = PosixFileSystem())
      : host(run_host), fs(file_system) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  FileSystem& fs;
  Display display;
  MemoryWindow memory;
  MouseDriver mouse;
  KeyboardQueue keyboard;
  ToneState tone;
  FileTable files;
  SharedStrings shared;
};

// The operations every character row goes through, declared in display.h and memory_window.h.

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

inline uint8_t ReadByte(Machine& machine, uint16_t offset) {
  const MemoryWindow& window = machine.memory;
  const unsigned index = offset - kPatternOffset;
  if (window.data_selected || window.segment != kPatternSegment ||
      index >= kCharacterPatterns.size()) [[unlikely]] {
    return detail::ReadOtherByte(machine, offset);
  }
  return kCharacterPatterns[index];
}

}  // namespace platform
