// Turns the changed area of the palette-index surface into 32-bit pixels for a window, each
// surface pixel becoming a square of scale x scale window pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/surface.h"

namespace platform {

// One 0xAARRGGBB value for each palette index: SDL's ARGB8888 in the machine's byte order.
using ColourTable = std::array<uint32_t, 16>;

// The default palette of the 640x480 mode, opaque.
const ColourTable& DefaultColourTable();

// Writes the pixels of `area` (clipped to the screen) scaled by `scale` >= 1. `out` points at the
// window pixel of the area's top-left corner, (area.x1 * scale, area.y1 * scale) of the whole
// window, and its rows lie `out_pitch_bytes` apart: what SDL_LockTexture gives for the scaled
// rectangle. An index above 15 shows as index & 15, as the four bit planes would.
void ConvertArea(const Surface& surface, const Rect& area, int scale, const ColourTable& colours,
                 void* out, ptrdiff_t out_pitch_bytes);

namespace detail {

enum class RowPath {
  kBest,      // the vector path where the processor has it, else the portable one
  kPortable,  // two pixels per table look-up
  kVector,    // sixteen pixels per step through byte shuffles; only where the processor has them
};

// Whether this processor can take RowPath::kVector.
bool HasVectorPath();

// One row at scale 1: out[i] = colours[in[i] & 15] for i < count.
void ConvertRow(const uint8_t* in, int count, const ColourTable& colours, uint32_t* out,
                RowPath path = RowPath::kBest);

}  // namespace detail

}  // namespace platform
