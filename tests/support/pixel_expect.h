// Expected screens for pixel tests. A test starts from the screen as it was before the drawing,
// states what the drawing must have set, and compares the whole screen: every pixel it did not
// state is thereby checked to be untouched. A failure names the first differing pixel, row by row
// from the top, with both colours.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "first_difference.h"
#include "platform/memory_window.h"
#include "platform/screen/surface.h"

namespace pixel_expect {

using platform::kScreenHeight;
using platform::kScreenWidth;

// Two colours the toolkit never draws with, laid as a checkerboard, so that an untouched pixel can
// be told from one set to any of the toolkit's colours, and a shifted copy of the background from
// the background itself.
inline constexpr int kBackgroundEven = 3;
inline constexpr int kBackgroundOdd = 5;

inline int BackgroundAt(int x, int y) {
  return (x + y) % 2 == 0 ? kBackgroundEven : kBackgroundOdd;
}

inline void PaintBackground(platform::Surface& surface) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      surface.Set(x, y, static_cast<uint8_t>(BackgroundAt(x, y)));
    }
  }
  surface.TakeChanged();
}

// A whole screen of expected palette indices. Statements are applied in order; where two overlap,
// the later one wins. Everything is cut at the screen's edges.
class ExpectedScreen {
 public:
  explicit ExpectedScreen(const platform::Surface& before) {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        pixels_[Index(x, y)] = before.At(x, y);
      }
    }
  }

  ExpectedScreen& Pixel(int x, int y, int colour) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
      pixels_[Index(x, y)] = static_cast<uint8_t>(colour);
    }
    return *this;
  }

  // Every pixel of the rectangle with the corners (x1, y1) and (x2, y2), both included.
  ExpectedScreen& Rect(int x1, int y1, int x2, int y2, int colour) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
      for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
        Pixel(x, y, colour);
      }
    }
    return *this;
  }

  ExpectedScreen& Row(int x1, int x2, int y, int colour) { return Rect(x1, y, x2, y, colour); }
  ExpectedScreen& Column(int x, int y1, int y2, int colour) { return Rect(x, y1, x, y2, colour); }

  // The character pixels of a text whose first cell starts at (x, y): in every row r of the cell
  // of character i, pattern bit 8 - k lights (x + 8i + k, y + r) for k = 1..7. Column x + 8i and
  // pattern bit 0 are never lit.
  ExpectedScreen& Text(const std::string& text, int x, int y, int colour) {
    for (size_t i = 0; i < text.size(); ++i) {
      const int code = static_cast<uint8_t>(text[i]);
      const int cell_x = x + 8 * static_cast<int>(i);
      for (int row = 0; row < 8; ++row) {
        const int pattern = platform::kCharacterPatterns[static_cast<size_t>(8 * code + row)];
        for (int k = 1; k <= 7; ++k) {
          if ((pattern >> (8 - k)) & 1) {
            Pixel(cell_x + k, y + row, colour);
          }
        }
      }
    }
    return *this;
  }

  int At(int x, int y) const { return pixels_[Index(x, y)]; }

 private:
  static size_t Index(int x, int y) { return static_cast<size_t>(y * kScreenWidth + x); }

  std::vector<uint8_t> pixels_ = std::vector<uint8_t>(kScreenWidth * kScreenHeight);
};

// Success when every pixel equals the expectation. Otherwise the first differing pixel with both
// colours, and how many pixels differ within which bounds.
inline ::testing::AssertionResult ScreenMatches(const platform::Surface& actual,
                                                const ExpectedScreen& expected) {
  const PixelDifference difference = ComparePixels(kScreenWidth, kScreenHeight, actual, expected);
  if (difference.count == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << Describe(difference, ColourText::kIndex);
}

// Two screens drawn by different means that must be the same.
inline ::testing::AssertionResult ScreensEqual(const platform::Surface& actual,
                                               const platform::Surface& expected) {
  return ScreenMatches(actual, ExpectedScreen(expected));
}

// A single stated pixel, for tables of facts worked out by hand. kUntouched: as it was before.
inline constexpr int kUntouched = -1;

struct PixelFact {
  int x, y;
  int colour;
};

inline ::testing::AssertionResult PixelsAre(const platform::Surface& actual,
                                            const platform::Surface& before,
                                            const std::vector<PixelFact>& facts) {
  for (const PixelFact& fact : facts) {
    const int want = fact.colour == kUntouched ? before.At(fact.x, fact.y) : fact.colour;
    const int got = actual.At(fact.x, fact.y);
    if (got != want) {
      return ::testing::AssertionFailure()
             << "pixel (" << fact.x << ", " << fact.y << "): expected colour " << want
             << (fact.colour == kUntouched ? " (untouched)" : "") << ", got " << got;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace pixel_expect
