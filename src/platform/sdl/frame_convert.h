// Turns palette indices into 32-bit window pixels, scaled by a whole number with square pixels:
// the heart of presenting a changed area. Pure, so that it can be tested and measured without a
// window.
#pragma once

#include <array>
#include <cstdint>

#include "platform/screen/surface.h"

namespace platform::sdl {

// The 16 palette entries in the window's pixel format.
using PixelTable = std::array<uint32_t, 16>;

enum class RowPath {
  kBest,      // the widest path this processor has
  kPortable,  // two pixels per table look-up
  kVector,    // sixteen pixels per step through byte shuffles (SSSE3)
  kWide,      // sixteen pixels per step through one 16-entry permute (AVX-512)
};

// Whether this processor can take the path.
bool HasRowPath(RowPath path);

// Converts rows with one table: out[i] = colours[in[i] & 15] for i < count. An index above 15
// shows as index & 15, as the four bit planes would.
class RowConverter {
 public:
  // `path` must be one the processor has.
  explicit RowConverter(const PixelTable& colours, RowPath path = RowPath::kBest);
  void operator()(const uint8_t* in, int count, uint32_t* out) const;

 private:
  PixelTable colours_;
  RowPath path_;
  std::array<uint64_t, 256> pairs_{};  // the portable path's table of every two indices
};

// Converts `area` of the 640-wide index picture. `destination` points at the window pixel where
// the area's top left lands (already scaled and shifted past the bars); `pitch_bytes` is the
// window's row length. Every index pixel becomes a scale x scale square.
void ConvertArea(const uint8_t* picture, const Rect& area, const PixelTable& table, int scale,
                 uint8_t* destination, int pitch_bytes);

}  // namespace platform::sdl
