// ReadByte, inline with the machine complete: text reads a pattern byte for every row it draws.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace platform {

namespace detail {
// ReadByte outside the character patterns.
uint8_t ReadOtherByte(Machine& machine, uint16_t offset);
}  // namespace detail

// The byte at the selected segment and offset. Outside the pattern table and the strings: 0.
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
