#include "platform/sdl/pointer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform::sdl {
namespace {

constexpr uint32_t kClear = 0x00000000, kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// Pixels worked out from the driver's masks: AND 0 / XOR 0 black, AND 0 / XOR 1 white, AND 1 /
// XOR 0 the screen.
TEST(ArrowImage, FollowsTheDriverMasks) {
  struct Case {
    int x, y;
    uint32_t expected;
  };
  const Case cases[] = {
      {0, 0, kBlack},  {1, 0, kBlack},  {2, 0, kClear},  // row 0: AND 3FFF, XOR 0000
      {0, 1, kBlack},  {1, 1, kWhite},  {2, 1, kBlack},  {3, 1, kClear},  {0, 8, kBlack},
      {1, 8, kWhite},  {8, 8, kWhite},  {9, 8, kBlack},  {10, 8, kClear}, {3, 10, kBlack},
      {4, 10, kWhite}, {6, 10, kBlack}, {7, 10, kClear},  // AND 01FF, XOR 6C00
      {4, 13, kClear}, {5, 13, kBlack}, {6, 13, kWhite}, {7, 13, kWhite}, {8, 13, kBlack},
      {5, 15, kClear}, {6, 15, kBlack}, {7, 15, kBlack}, {8, 15, kClear}, {15, 15, kClear},
      {15, 0, kClear},
  };
  const std::vector<uint32_t> image = ArrowImage(1);
  ASSERT_EQ(image.size(), 256u);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(image[c.y * 16 + c.x], c.expected);
  }
  // The XOR masks hold 54 set bits, all inside the black outline.
  EXPECT_EQ(std::count(image.begin(), image.end(), kWhite), 54);
}

TEST(ArrowImage, ScalesEveryPixelToASquare) {
  const std::vector<uint32_t> base = ArrowImage(1);
  for (const int scale : {2, 3}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    const std::vector<uint32_t> image = ArrowImage(scale);
    const int size = 16 * scale;
    ASSERT_EQ(image.size(), static_cast<size_t>(size * size));
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        ASSERT_EQ(image[y * size + x], base[(y / scale) * 16 + x / scale])
            << "pixel (" << x << ", " << y << ")";
      }
    }
  }
}

}  // namespace
}  // namespace platform::sdl
