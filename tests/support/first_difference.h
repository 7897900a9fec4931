// Where two pictures differ: the first differing pixel, row by row from the top, with both colours,
// and how many pixels differ within which bounds. The colours are what each side's At(x, y) gives:
// palette indices or 0xRRGGBB.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

struct PixelDifference {
  int count = 0;
  int x = -1, y = -1;                    // the first differing pixel
  uint32_t actual = 0, expected = 0;     // its two colours
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // the bounds of every differing pixel
};

template <typename Actual, typename Expected>
PixelDifference ComparePixels(int width, int height, const Actual& actual,
                              const Expected& expected) {
  PixelDifference difference;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto got = static_cast<uint32_t>(actual.At(x, y));
      const auto want = static_cast<uint32_t>(expected.At(x, y));
      if (got == want) {
        continue;
      }
      if (difference.count++ == 0) {
        difference = {1, x, y, got, want, x, y, x, y};
      }
      difference.x1 = std::min(difference.x1, x);
      difference.y1 = std::min(difference.y1, y);
      difference.x2 = std::max(difference.x2, x);
      difference.y2 = std::max(difference.y2, y);
    }
  }
  return difference;
}

enum class ColourText { kIndex, kRgb };

// Empty when nothing differs.
inline std::string Describe(const PixelDifference& difference, ColourText text) {
  if (difference.count == 0) {
    return {};
  }
  char line[200];
  const PixelDifference& d = difference;
  if (text == ColourText::kRgb) {
    std::snprintf(line, sizeof line,
                  "first differing pixel (%d, %d): expected %06X, got %06X; %d pixel(s) differ "
                  "within (%d, %d)-(%d, %d)",
                  d.x, d.y, d.expected, d.actual, d.count, d.x1, d.y1, d.x2, d.y2);
  } else {
    std::snprintf(line, sizeof line,
                  "first differing pixel (%d, %d): expected colour %u, got %u; %d pixel(s) differ "
                  "within (%d, %d)-(%d, %d)",
                  d.x, d.y, d.expected, d.actual, d.count, d.x1, d.y1, d.x2, d.y2);
  }
  return line;
}
