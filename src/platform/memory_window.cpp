#include "platform/memory_window.h"

#include <algorithm>
#include <array>

#include "platform/machine.h"
#include "platform/memory_window_bytes.h"
#include "platform/mouse_driver.h"
#include "platform/program_end.h"

namespace platform {
namespace {

// The shared strings lie one after another from this offset.
constexpr uint16_t kStringSpaceOffset = 0x0100;

// The string and the position inside it of a data-segment offset, if a string lies there.
const std::string* StringAt(const Machine& machine, uint16_t offset, size_t& position) {
  uint32_t start = kStringSpaceOffset;
  const std::string* found = nullptr;
  machine.shared.InSegmentOrder([&](const std::string& text) {
    if (offset >= start && offset < start + text.size()) {
      position = offset - start;
      found = &text;
      return true;
    }
    start += static_cast<uint32_t>(text.size());
    return false;
  });
  return found;
}

}  // namespace

const std::array<uint8_t, 57> kDriverCallRoutine = {
    0x55, 0x89, 0xE5, 0x8B, 0x5E, 0x0C, 0x8B, 0x07, 0x50, 0x8B, 0x5E, 0x0A, 0x8B, 0x07, 0x50,
    0x8B, 0x5E, 0x08, 0x8B, 0x0F, 0x8B, 0x5E, 0x06, 0x8B, 0x17, 0x5B, 0x58, 0x1E, 0x07, 0xCD,
    0x33, 0x53, 0x8B, 0x5E, 0x0C, 0x89, 0x07, 0x58, 0x8B, 0x5E, 0x0A, 0x89, 0x07, 0x8B, 0x5E,
    0x08, 0x89, 0x0F, 0x8B, 0x5E, 0x06, 0x89, 0x17, 0x5D, 0xCA, 0x08, 0x00,
};

void SelectSegment(Machine& machine, uint16_t segment) {
  machine.memory.data_selected = false;
  machine.memory.segment = segment;
}

void SelectDataSegment(Machine& machine) {
  machine.memory.data_selected = true;
}

namespace detail {

uint8_t ReadOtherByte(Machine& machine, uint16_t offset) {
  const MemoryWindow& window = machine.memory;
  if (window.data_selected) {
    size_t position = 0;
    const std::string* text = StringAt(machine, offset, position);
    return text ? static_cast<uint8_t>((*text)[position]) : 0;
  }
  if (window.segment == kPatternSegment && offset >= kPatternOffset &&
      offset < kPatternOffset + kCharacterPatterns.size()) {
    return kCharacterPatterns[offset - kPatternOffset];
  }
  return 0;
}

}  // namespace detail

uint16_t TextAddress(Machine& machine, const std::string& text) {
  uint32_t start = kStringSpaceOffset;
  const bool there = machine.shared.InSegmentOrder([&](const std::string& candidate) {
    if (&candidate == &text) {
      return true;
    }
    start += static_cast<uint32_t>(candidate.size());
    return false;
  });
  return there && !text.empty() ? static_cast<uint16_t>(start) : 0;
}

void CallCode(Machine& machine, uint16_t offset, int16_t& ax, int16_t& bx, int16_t& cx,
              int16_t& dx) {
  size_t position = 0;
  const std::string* text =
      machine.memory.data_selected ? StringAt(machine, offset, position) : nullptr;
  const bool is_routine = text && text->size() - position >= kDriverCallRoutine.size() &&
                          std::equal(kDriverCallRoutine.begin(), kDriverCallRoutine.end(),
                                     reinterpret_cast<const uint8_t*>(text->data()) + position);
  if (!is_routine) {
    RunTimeError(machine, kIllegalFunctionCall);
  }
  MouseInterrupt(machine, ax, bx, cx, dx);
}

}  // namespace platform
