#include "platform/frame_convert.h"

#include <algorithm>
#include <cstring>

#include "platform/palette.h"

namespace platform {

const ColourTable& DefaultColourTable() {
  static const ColourTable table = [] {
    ColourTable colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
      const Rgb& rgb = kDefaultPalette[i];
      colours[i] = 0xFF000000u | static_cast<uint32_t>(rgb.r) << 16 |
                   static_cast<uint32_t>(rgb.g) << 8 | rgb.b;
    }
    return colours;
  }();
  return table;
}

void ConvertArea(const Surface& surface, const Rect& area, int scale, const ColourTable& colours,
                 void* out, ptrdiff_t out_pitch_bytes) {
  const int x1 = std::max(area.x1, 0);
  const int y1 = std::max(area.y1, 0);
  const int x2 = std::min(area.x2, kScreenWidth - 1);
  const int y2 = std::min(area.y2, kScreenHeight - 1);
  if (x1 > x2 || y1 > y2 || scale < 1) {
    return;
  }
  // Clipping moved the corner: start from the window pixel of the clipped corner.
  auto* out_bytes = static_cast<uint8_t*>(out) + (y1 - area.y1) * scale * out_pitch_bytes +
                    static_cast<ptrdiff_t>(x1 - area.x1) * scale * 4;
  const int width = x2 - x1 + 1;
  const size_t row_bytes = static_cast<size_t>(width) * scale * 4;
  for (int y = y1; y <= y2; ++y) {
    const uint8_t* source = surface.Row(y) + x1;
    auto* target = reinterpret_cast<uint32_t*>(out_bytes);
    if (scale == 1) {
      for (int i = 0; i < width; ++i) {
        target[i] = colours[source[i] & 15];
      }
    } else {
      for (int i = 0; i < width; ++i) {
        const uint32_t colour = colours[source[i] & 15];
        std::fill_n(target + static_cast<ptrdiff_t>(i) * scale, scale, colour);
      }
    }
    // The other rows of a scaled pixel row are copies of the first.
    for (int copy = 1; copy < scale; ++copy) {
      std::memcpy(out_bytes + copy * out_pitch_bytes, out_bytes, row_bytes);
    }
    out_bytes += scale * out_pitch_bytes;
  }
}

}  // namespace platform
