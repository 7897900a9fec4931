// A picture of the screen as a test expects it, painted from the drawing rules with nothing but
// filled areas and character cells, and compared pixel for pixel with what the program drew.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace wizard_test {

inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kBlue = 1;
inline constexpr uint8_t kLightGrey = 7;
inline constexpr uint8_t kDarkGrey = 8;
inline constexpr uint8_t kWhite = 15;

// The firmware's 8x8 character patterns for codes 0-127, top row first, bit 7 leftmost.
inline const std::vector<uint8_t>& CharacterPatterns() {
  static const std::vector<uint8_t> patterns = [] {
    std::ifstream file(SOURCE_DIR "/data/pc-font-8x8.bin", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
  }();
  return patterns;
}

class ExpectedScreen {
 public:
  ExpectedScreen() { pixels_.fill(kBlack); }  // the graphics mode starts with every pixel 0

  uint8_t At(int x, int y) const { return pixels_[y * platform::kScreenWidth + x]; }

  // Every pixel from (x1, y1) to (x2, y2), corners included; a row or a column when two agree.
  void Fill(int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        Set(x, y, colour);
      }
    }
  }

  // A character's pattern bits 7..1 land on columns x + 1..x + 7 of its cell; column x and bit 0
  // are never drawn, and the pixels of unset bits keep what lay under them.
  void Text(const std::string& text, int x, int y, uint8_t colour) {
    const std::vector<uint8_t>& patterns = CharacterPatterns();
    for (const char c : text) {
      const auto code = static_cast<uint8_t>(c);
      for (int row = 0; row < 8; ++row) {
        const uint8_t bits = patterns.at(8 * code + row);
        for (int k = 1; k <= 7; ++k) {
          if (bits & (1 << (8 - k))) {
            Set(x + k, y + row, colour);
          }
        }
      }
      x += 8;
    }
  }

 private:
  void Set(int x, int y, uint8_t colour) {
    if (x >= 0 && x < platform::kScreenWidth && y >= 0 && y < platform::kScreenHeight) {
      pixels_[y * platform::kScreenWidth + x] = colour;
    }
  }

  std::array<uint8_t, platform::kScreenWidth * platform::kScreenHeight> pixels_;
};

// Names the first differing pixel, row by row from the top, with both colours.
inline ::testing::AssertionResult SameScreen(const platform::Surface& actual,
                                             const ExpectedScreen& expected) {
  int differing = 0;
  std::ostringstream first;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (actual.At(x, y) != expected.At(x, y)) {
        if (differing++ == 0) {
          first << "first difference at (" << x << ", " << y << "): colour " << int{actual.At(x, y)}
                << ", expected " << int{expected.At(x, y)};
        }
      }
    }
  }
  if (differing == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << differing << " pixels differ; " << first.str();
}

}  // namespace wizard_test
