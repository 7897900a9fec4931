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
  machine.display.first_point.emplace(Point{x, y});
}

inline void SetSecondPoint(Machine& machine, int16_t x, int16_t y) {
  machine.display.second_point.emplace(Point{x, y});
}

inline void DrawLine(Machine& machine, int16_t colour, int16_t style, int16_t kind) {
  Display& display = machine.display;
  if (!display.graphics_mode || !display.second_point) [[unlikely]] {
    detail::DrawLineFailure(machine);
  }
  const Point a = display.first_point.value_or(display.current_point);
  const Point b{display.second_point->x, display.second_point->y};
  display.first_point.reset();
  display.second_point.reset();
  display.current_point.x = b.x;
  display.current_point.y = b.y;

  // The display has four bit planes: higher bits of the colour have nowhere to go.
  const auto index = static_cast<uint8_t>(colour & 0x0F);
  const auto mask = static_cast<uint16_t>(style);
  const int left = a.x < b.x ? a.x : b.x;
  const int length = (a.x < b.x ? b.x : a.x) - left;  // in pixels, less one
  // A character row: a styled horizontal line of at most 8 pixels that fits in one 8-byte store.
  if (kind == kLine && a.y == b.y && length < 8 && left >= 0 && left + 8 <= kScreenWidth &&
      a.y >= 0 && a.y < kScreenHeight && mask != 0xFFFF) {
    const auto bits = static_cast<uint8_t>((mask >> 8) & (0xFF << (7 - length)));
    display.surface.SetEight(left, a.y, index, bits);
    return;
  }
  detail::DrawShape(machine, a, b, index, mask, kind);
}

inline uint8_t ReadByte(Machine& machine, uint16_t offset) {
  const MemoryWindow& window = machine.memory;
  const unsigned index = offset - kPatternOffset;
  if (!window.data_selected && window.segment == kPatternSegment &&
      index < kCharacterPatterns.size()) {
    return kCharacterPatterns[index];
  }
  return detail::ReadOtherByte(machine, offset);
}

}  // namespace platform
