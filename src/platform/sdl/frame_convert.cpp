#include "platform/sdl/frame_convert.h"

#include <cstddef>
#include <cstring>

namespace platform::sdl {

void ConvertArea(const uint8_t* picture, const Rect& area, const PixelTable& table, int scale,
                 uint8_t* destination, int pitch_bytes) {
  if (area.Empty()) {
    return;
  }
  const size_t row_bytes = static_cast<size_t>(area.Width()) * scale * sizeof(uint32_t);
  for (int y = area.y1; y <= area.y2; ++y) {
    const uint8_t* source = picture + y * kScreenWidth + area.x1;
    uint8_t* first_row =
        destination + static_cast<std::ptrdiff_t>(y - area.y1) * scale * pitch_bytes;
    auto* out = reinterpret_cast<uint32_t*>(first_row);
    if (scale == 1) {
      for (int x = 0; x < area.Width(); ++x) {
        out[x] = table[source[x] & 0x0F];
      }
    } else {
      for (int x = 0; x < area.Width(); ++x) {
        const uint32_t pixel = table[source[x] & 0x0F];
        for (int k = 0; k < scale; ++k) {
          *out++ = pixel;
        }
      }
    }
    // The other rows of the scaled row are copies of the first.
    for (int k = 1; k < scale; ++k) {
      std::memcpy(first_row + static_cast<std::ptrdiff_t>(k) * pitch_bytes, first_row, row_bytes);
    }
  }
}

}  // namespace platform::sdl
