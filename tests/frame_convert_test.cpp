// The frame conversion against the plain rule: window pixel (X, Y) of the area shows the colour of
// surface pixel (X / scale, Y / scale), index & 15; nothing outside the area is written.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/frame_convert.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"

using namespace platform;

namespace {

constexpr uint32_t kUntouched = 0x12345678;

// A surface of random indices, 0 to 255, drawn as one-pixel fills so that the rows hold every
// value the conversion may meet.
std::unique_ptr<Surface> RandomSurface() {
  auto surface = std::make_unique<Surface>();
  std::mt19937 random(7);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      surface->Set(x, y, static_cast<uint8_t>(random() & 0xFF));
    }
  }
  return surface;
}

ColourTable DistinctColours() {
  ColourTable colours;
  for (uint32_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0x80000000u | (i * 0x010203u) | (i << 27);
  }
  return colours;
}

TEST(FrameConvert, RowPathsGiveTheTableColourOfEveryIndex) {
  const auto surface = RandomSurface();
  const ColourTable colours = DistinctColours();
  std::vector<detail::RowPath> paths = {detail::RowPath::kBest, detail::RowPath::kPortable};
  if (detail::HasVectorPath()) {
    paths.push_back(detail::RowPath::kVector);
  }
  for (const detail::RowPath path : paths) {
    // Every length up to a little over two vector steps, then a whole row, from odd starts.
    for (int count = 0; count <= kScreenWidth; count = count < 40 ? count + 1 : kScreenWidth + 1) {
      const int length = std::min(count, kScreenWidth - 3);
      std::vector<uint32_t> out(length + 1, kUntouched);
      detail::ConvertRow(surface->Row(5) + 3, length, colours, out.data(), path);
      for (int i = 0; i < length; ++i) {
        ASSERT_EQ(out[i], colours[surface->At(3 + i, 5) & 15])
            << "path " << static_cast<int>(path) << ", length " << length << ", pixel " << i;
      }
      ASSERT_EQ(out[length], kUntouched)
          << "path " << static_cast<int>(path) << " wrote past " << length << " pixels";
    }
  }
}

TEST(FrameConvert, AreasAreScaledAndClippedIntoTheirPlace) {
  const auto surface = RandomSurface();
  const ColourTable& colours = DefaultColourTable();
  struct Case {
    Rect area;
    int scale;
  };
  const Case cases[] = {
      {{0, 0, kScreenWidth - 1, kScreenHeight - 1}, 1},
      {{0, 0, kScreenWidth - 1, kScreenHeight - 1}, 2},
      {{113, 183, 408, 192}, 1},
      {{113, 183, 408, 192}, 3},
      {{630, 470, 660, 500}, 2},  // cut at the right and bottom edges
      {{-4, -2, 5, 3}, 2},        // cut at the left and top edges
  };
  for (const Case& c : cases) {
    const int window_width = (c.area.x2 - c.area.x1 + 1) * c.scale;
    const int window_height = (c.area.y2 - c.area.y1 + 1) * c.scale;
    const int pitch_pixels = window_width + 3;  // rows padded, as a texture's may be
    std::vector<uint32_t> window(static_cast<size_t>(pitch_pixels) * window_height, kUntouched);
    ConvertArea(*surface, c.area, c.scale, colours, window.data(),
                static_cast<ptrdiff_t>(pitch_pixels) * 4);
    const std::string name = "area (" + std::to_string(c.area.x1) + "," +
                             std::to_string(c.area.y1) + ") scale " + std::to_string(c.scale);
    for (int wy = 0; wy < window_height; ++wy) {
      for (int wx = 0; wx < pitch_pixels; ++wx) {
        const int x = c.area.x1 + wx / c.scale;
        const int y = c.area.y1 + wy / c.scale;
        const bool on_screen =
            wx < window_width && x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
        const uint32_t want = on_screen ? colours[surface->At(x, y) & 15] : kUntouched;
        ASSERT_EQ(window[static_cast<size_t>(wy) * pitch_pixels + wx], want)
            << name << ", window pixel (" << wx << "," << wy << ")";
      }
    }
  }
}

TEST(FrameConvert, DefaultTableIsThePaletteOpaque) {
  const ColourTable& colours = DefaultColourTable();
  EXPECT_EQ(colours[0], 0xFF000000u);
  EXPECT_EQ(colours[1], 0xFF0000AAu);
  EXPECT_EQ(colours[6], 0xFFAA5500u);
  EXPECT_EQ(colours[7], 0xFFAAAAAAu);
  EXPECT_EQ(colours[8], 0xFF555555u);
  EXPECT_EQ(colours[15], 0xFFFFFFFFu);
}

}  // namespace
