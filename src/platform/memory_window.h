// A window onto memory: the firmware's character patterns behind segment FFA6h, and the program's
// own data segment, where its shared strings lie and from which the mouse routine is called.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

struct Machine;

inline constexpr uint16_t kPatternSegment = 0xFFA6;
inline constexpr uint16_t kPatternOffset = 14;  // the table starts at FFA6:000E = F000:FA6E

// The PC firmware's 8x8 patterns for codes 0-127: eight bytes a code, top row first, bit 7
// leftmost.
extern const std::array<uint8_t, 1024> kCharacterPatterns;

struct MemoryWindow {
  bool data_selected = true;
  uint16_t segment = 0;  // meaningful when !data_selected
};

// The segment that ReadByte (read_byte.h) and CallCode see.
void SelectSegment(Machine& machine, uint16_t segment);
void SelectDataSegment(Machine& machine);
// The offset of the text's first byte in the data segment; 0 for an empty text or one that does
// not lie there. Valid only until the shared strings change.
uint16_t TextAddress(Machine& machine, const std::string& text);
// A far call to the code at the selected segment and offset, with four register references. This
// machine runs no x86 code: it recognises the driver-call routine by its bytes and issues its
// interrupt 33h request; any other code is an "Illegal function call".
void CallCode(Machine& machine, uint16_t offset, int16_t& ax, int16_t& bx, int16_t& cx,
              int16_t& dx);

// The 57 bytes of the driver-call routine that CallCode recognises.
extern const std::array<uint8_t, 57> kDriverCallRoutine;

}  // namespace platform
