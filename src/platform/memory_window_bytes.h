// Reads of the selected segment, inline with the machine complete: text reads the pattern of every
// character it draws.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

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

// The eight bytes from offset on, as eight ReadByte calls would give them: the rows of one
// character pattern with one look at the window.
inline std::array<uint8_t, 8> ReadEightBytes(Machine& machine, uint16_t offset) {
  const MemoryWindow& window = machine.memory;
  const unsigned index = offset - kPatternOffset;
  std::array<uint8_t, 8> bytes;
  if (window.data_selected || window.segment != kPatternSegment ||
      index > kCharacterPatterns.size() - bytes.size()) [[unlikely]] {
    for (uint16_t k = 0; k < bytes.size(); ++k) {
      bytes[k] = ReadByte(machine, static_cast<uint16_t>(offset + k));
    }
    return bytes;
  }
  std::memcpy(bytes.data(), &kCharacterPatterns[index], bytes.size());
  return bytes;
}

}  // namespace platform
