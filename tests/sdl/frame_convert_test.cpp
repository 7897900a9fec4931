// The window's frame conversion against the plain rule: every index pixel becomes a scale x scale
// square of its table colour, out[i] = colours[in[i] & 15] on each row path, and nothing is written
// outside the area.
#include "platform/sdl/frame_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace platform::sdl {
namespace {

constexpr uint32_t kUntouched = 0xDEADBEEF;

// A table whose entries cannot be mistaken for one another or for the untouched fill.
PixelTable DistinctTable() {
  PixelTable table{};
  for (size_t i = 0; i < table.size(); ++i) {
    table[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x10203u + 0x1000u);
  }
  return table;
}

TEST(RowConverter, EveryPathGivesTheTableColourOfEveryIndex) {
  // Indices 0 to 255, so that the bits above the four planes are seen to be dropped.
  std::mt19937 random(7);
  std::vector<uint8_t> row(700);
  for (uint8_t& index : row) {
    index = static_cast<uint8_t>(random() & 0xFF);
  }
  PixelTable colours;
  for (uint32_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0x80000000u | (i * 0x010203u) | (i << 27);  // every byte differs by index
  }
  for (const RowPath path :
       {RowPath::kBest, RowPath::kPortable, RowPath::kVector, RowPath::kWide}) {
    if (!HasRowPath(path)) {
      continue;
    }
    const RowConverter convert(colours, path);
    // Every length up to a little over two vector steps, then a whole row, from an odd start, to
    // every 4-byte place in a cache line: the stores change with the destination's alignment.
    for (const int length : {0, 1, 2, 3, 7, 15, 16, 17, 18, 31, 32, 33, 40, 47, 639, 640}) {
      for (int shift = 0; shift < 16; ++shift) {
        // A cache line's start at least 16 pixels in, then the shift.
        std::vector<uint32_t> buffer(static_cast<size_t>(length) + 64, kUntouched);
        const auto address = reinterpret_cast<uintptr_t>(buffer.data());
        uint32_t* const out = buffer.data() + 16 + ((64 - address % 64) % 64) / 4 + shift;
        convert(row.data() + 3, length, out);
        const std::string where = "path " + std::to_string(static_cast<int>(path)) + ", length " +
                                  std::to_string(length) + ", shift " + std::to_string(shift);
        ASSERT_EQ(out[-1], kUntouched) << where << ": wrote before the row";
        for (int i = 0; i < length; ++i) {
          ASSERT_EQ(out[i], colours[row[3 + i] & 15]) << where << ", pixel " << i;
        }
        ASSERT_EQ(out[length], kUntouched) << where << ": wrote past the row";
      }
    }
  }
}

TEST(ConvertArea, ScalesTheAreaIntoSquaresAndLeavesTheRestAlone) {
  std::vector<uint8_t> picture(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      picture[y * kScreenWidth + x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
    }
  }
  const PixelTable table = DistinctTable();
  struct Case {
    Rect area;
    int scale;
  };
  const Case cases[] = {
      {{0, 0, 639, 479}, 1},     {{10, 20, 13, 22}, 1},     {{5, 7, 9, 8}, 3},
      {{630, 470, 639, 479}, 2}, {{100, 100, 100, 100}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "area " << c.area.x1 << "," << c.area.y1 << "-" << c.area.x2
                                    << "," << c.area.y2 << " scale " << c.scale);
    // A destination with bars (the offsets) and a row longer than the picture (the pitch).
    const int offset_x = 3, offset_y = 2;
    const int width = kScreenWidth * c.scale + 2 * offset_x + 5;
    const int height = kScreenHeight * c.scale + 2 * offset_y;
    const int pitch = width * 4;
    std::vector<uint32_t> window(static_cast<size_t>(width) * height, kUntouched);
    auto* base = reinterpret_cast<uint8_t*>(window.data());
    uint8_t* destination =
        base + (offset_y + c.area.y1 * c.scale) * pitch + (offset_x + c.area.x1 * c.scale) * 4;
    ConvertArea(picture.data(), c.area, table, c.scale, destination, pitch);

    int wrong = 0;
    for (int y = 0; y < height && wrong == 0; ++y) {
      for (int x = 0; x < width && wrong == 0; ++x) {
        const int px = (x - offset_x) / c.scale, py = (y - offset_y) / c.scale;
        const bool inside = x >= offset_x && y >= offset_y && px >= c.area.x1 && px <= c.area.x2 &&
                            py >= c.area.y1 && py <= c.area.y2;
        const uint32_t expected = inside ? table[picture[py * kScreenWidth + px]] : kUntouched;
        const uint32_t actual = window[static_cast<size_t>(y) * width + x];
        if (actual != expected) {
          ++wrong;
          ADD_FAILURE() << "first wrong window pixel (" << x << ", " << y << "): " << std::hex
                        << actual << ", expected " << expected;
        }
      }
    }
  }
}

TEST(ConvertArea, AnEmptyAreaWritesNothing) {
  std::vector<uint8_t> picture(kScreenWidth * kScreenHeight, 5);
  std::vector<uint32_t> window(16, kUntouched);
  ConvertArea(picture.data(), Rect{}, DistinctTable(), 2, reinterpret_cast<uint8_t*>(window.data()),
              16);
  for (const uint32_t pixel : window) {
    EXPECT_EQ(pixel, kUntouched);
  }
}

}  // namespace
}  // namespace platform::sdl
