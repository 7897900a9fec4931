// The default palette as a picture must show it, index by index (6-bit levels 0, 21, 42 and 63 are
// the bytes 00, 55, AA and FF). Written out here rather than taken from the program, so that a
// wrong colour in the program fails the tests that compare pictures.
#pragma once

#include <cstdint>

inline constexpr uint32_t kPictureColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
