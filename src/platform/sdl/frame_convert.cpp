#include "platform/sdl/frame_convert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/frame_convert.h"

namespace platform::sdl {

void ConvertArea(const uint8_t* picture, const Rect& area, const PixelTable& table, int scale,
                 uint8_t* destination, int pitch_bytes) {
  if (area.Empty()) {
    return;
  }
  const RowConverter convert(table);
  const int width = area.Width();
  const size_t row_bytes = static_cast<size_t>(width) * scale * sizeof(uint32_t);
  std::array<uint32_t, kScreenWidth> unscaled;
  for (int y = area.y1; y <= area.y2; ++y) {
    const uint8_t* source = picture + y * kScreenWidth + area.x1;
    uint8_t* first_row =
        destination + static_cast<std::ptrdiff_t>(y - area.y1) * scale * pitch_bytes;
    auto* out = reinterpret_cast<uint32_t*>(first_row);
    if (scale == 1) {
      convert(source, width, out);
    } else {
      convert(source, width, unscaled.data());
      for (int x = 0; x < width; ++x) {
        std::fill_n(out + static_cast<std::ptrdiff_t>(x) * scale, scale, unscaled[x]);
      }
    }
    // The other rows of the scaled row are copies of the first.
    for (int k = 1; k < scale; ++k) {
      std::memcpy(first_row + static_cast<std::ptrdiff_t>(k) * pitch_bytes, first_row, row_bytes);
    }
  }
}

}  // namespace platform::sdl
