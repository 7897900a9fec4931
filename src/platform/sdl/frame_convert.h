// Turns palette indices into 32-bit window pixels, scaled by a whole number with square pixels.
#pragma once

#include <array>
#include <cstdint>

#include "platform/surface.h"

namespace platform::sdl {

// The 16 palette entries in the window's pixel format.
using PixelTable = std::array<uint32_t, 16>;

// Converts `area` of the 640-wide index picture. `destination` points at the window pixel where
// the area's top left lands (already scaled and shifted past the bars); `pitch_bytes` is the
// window's row length. Every index pixel becomes a scale x scale square.
void ConvertArea(const uint8_t* picture, const Rect& area, const PixelTable& table, int scale,
                 uint8_t* destination, int pitch_bytes);

}  // namespace platform::sdl
