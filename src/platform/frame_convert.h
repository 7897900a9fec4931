// Turns a row of palette indices into 32-bit window pixels through a 16-entry table: the heart of
// presenting a changed area. Pure, so that it can be tested and measured without a window.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// One 32-bit pixel, in the window's format, for each palette index.
using ColourTable = std::array<uint32_t, 16>;

enum class RowPath {
  kBest,      // the vector path where the processor has it, else the portable one
  kPortable,  // two pixels per table look-up
  kVector,    // sixteen pixels per step through byte shuffles; only where the processor has them
};

// Whether this processor can take RowPath::kVector.
bool HasVectorRowPath();

// Converts rows with one table: out[i] = colours[in[i] & 15] for i < count. An index above 15
// shows as index & 15, as the four bit planes would.
class RowConverter {
 public:
  explicit RowConverter(const ColourTable& colours, RowPath path = RowPath::kBest);
  void operator()(const uint8_t* in, int count, uint32_t* out) const;

 private:
  ColourTable colours_;
  bool vector_;
  std::array<uint64_t, 256> pairs_{};  // the portable path's table of every two indices
};

}  // namespace platform
