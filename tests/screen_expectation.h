// The whole screen as a test expects it, built from hand-worked blocks of pixels, compared with a
// surface so that a failure names the first differing pixel and both colours.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>

#include "platform/surface.h"

class ExpectedScreen {
 public:
  explicit ExpectedScreen(uint8_t background) { pixels_.fill(background); }

  // Sets the inclusive block x1..x2 by y1..y2; later blocks cover earlier ones.
  void Fill(int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        pixels_[static_cast<size_t>(y) * platform::kScreenWidth + x] = colour;
      }
    }
  }
  void Set(int x, int y, uint8_t colour) { Fill(x, y, x, y, colour); }

  testing::AssertionResult Matches(const platform::Surface& surface) const {
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        const int expected = pixels_[static_cast<size_t>(y) * platform::kScreenWidth + x];
        const int actual = surface.At(x, y);
        if (expected != actual) {
          return testing::AssertionFailure()
                 << "first differing pixel (" << x << ", " << y << "): expected colour " << expected
                 << ", got " << actual;
        }
      }
    }
    return testing::AssertionSuccess();
  }

 private:
  std::array<uint8_t, platform::kScreenWidth * platform::kScreenHeight> pixels_;
};
