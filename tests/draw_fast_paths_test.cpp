// The drawing fast paths (8-pixel pattern stores, whole character cells, whole rows and columns,
// one changed-area update per line or cell) checked against the per-pixel rule they replace, over
// many random lines and texts, every character pattern and every width of fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/memory_window.h"
#include "platform/screen/display.h"
#include "platform/screen/line.h"
#include "toolkit/text.h"

using toolkit::DrawText;

using namespace platform;

namespace {

// The per-pixel rule: walk the line, pixel k takes style bit 15 - (k mod 16), pixels off the
// screen are skipped but keep their place; every set pixel joins the changed area.
struct Reference {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0);
  Rect changed;

  void Set(int x, int y, uint8_t colour) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) {
      return;
    }
    pixels[y * kScreenWidth + x] = colour;
    changed.Unite({x, y, x, y});
  }

  void Line(Point a, Point b, uint8_t colour, uint16_t style) {
    auto bit = [&](int k) { return (style >> (15 - k % 16)) & 1; };
    if (a.y == b.y) {
      // Only the pixels on the screen are visited, each with its place in the style from the left
      // end: a row whose x + 7 wrapped spans 65,536 pixels.
      const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
      for (int x = std::max(left, 0); x <= std::min(right, kScreenWidth - 1); ++x) {
        if (bit(x - left)) {
          Set(x, a.y, colour);
        }
      }
      return;
    }
    const int step = a.y < b.y ? 1 : -1;
    for (int k = 0, y = a.y;; ++k, y += step) {
      if (bit(k)) {
        Set(a.x, y, colour);
      }
      if (y == b.y) {
        return;
      }
    }
  }

  void Draw(Point a, Point b, uint8_t colour, uint16_t style, int16_t kind) {
    switch (kind) {
      case kLine:
        Line(a, b, colour, style);
        break;
      case kOutline:
        Line({a.x, b.y}, {b.x, b.y}, colour, style);
        Line({a.x, a.y}, {b.x, a.y}, colour, style);
        Line({b.x, a.y}, {b.x, b.y}, colour, style);
        Line({a.x, a.y}, {a.x, b.y}, colour, style);
        break;
      default:
        for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) {
          for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
            Set(x, y, colour);
          }
        }
    }
  }
};

struct Rig {
  headless::HeadlessHost host{{}, {}};
  Machine machine{host};
  Rig() {
    SetGraphicsMode(machine);
    machine.display.surface.TakeChanged();
  }
};

std::string Describe(const Rect& r) {
  if (r.Empty()) {
    return "empty";
  }
  return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) +
         "," + std::to_string(r.y2) + ")";
}

// Empty when they agree, else the first differing pixel with both colours.
std::string FirstDifference(const Surface& surface, const Reference& reference) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int want = reference.pixels[y * kScreenWidth + x];
      if (surface.At(x, y) != want) {
        return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
               std::to_string(surface.At(x, y)) + ", want " + std::to_string(want);
      }
    }
  }
  return {};
}

TEST(DrawFastPaths, RandomLinesMatchThePerPixelRule) {
  const auto rig = std::make_unique<Rig>();
  Reference reference;
  std::mt19937 random(12345);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // Masks: solid, empty, the character rows' shape, and anything.
  auto style = [&]() -> uint16_t {
    switch (pick(0, 3)) {
      case 0:
        return 0xFFFF;
      case 1:
        return 0;
      case 2:
        return static_cast<uint16_t>(pick(0, 255) * 128);
      default:
        return static_cast<uint16_t>(pick(0, 0xFFFF));
    }
  };
  for (int round = 0; round < 4000; ++round) {
    // Mostly near the right and bottom edges, where the stores are cut.
    const Point a{static_cast<int16_t>(pick(-40, 680)), static_cast<int16_t>(pick(-20, 500))};
    Point b = a;
    const int shape = pick(0, 2);
    if (shape == 0) {
      // Often about a character row's length, where the one-store path begins and ends.
      b.x = static_cast<int16_t>(a.x + (pick(0, 1) ? pick(-9, 9) : pick(-70, 70)));
    } else if (shape == 1) {
      b.y = static_cast<int16_t>(a.y + pick(-40, 40));
    } else {
      b = {static_cast<int16_t>(a.x + pick(-30, 30)), static_cast<int16_t>(a.y + pick(-30, 30))};
    }
    const auto kind = static_cast<int16_t>(shape == 2 ? pick(1, 2) : pick(0, 2));
    const auto colour = static_cast<uint8_t>(pick(0, 15));
    const uint16_t mask = style();

    // Half the calls through the pending points, half through the one-call form.
    const bool one_call = pick(0, 1) == 1;
    if (one_call) {
      DrawLineFromTo(rig->machine, a.x, a.y, b.x, b.y, colour, static_cast<int16_t>(mask), kind);
    } else {
      SetFirstPoint(rig->machine, a.x, a.y);
      SetSecondPoint(rig->machine, b.x, b.y);
      DrawLine(rig->machine, colour, static_cast<int16_t>(mask), kind);
    }
    reference.changed = {};
    reference.Draw(a, b, colour, mask, kind);

    const std::string call = std::string(one_call ? "DrawLineFromTo" : "DrawLine") + " kind " +
                             std::to_string(kind) + " from (" + std::to_string(a.x) + "," +
                             std::to_string(a.y) + ") to (" + std::to_string(b.x) + "," +
                             std::to_string(b.y) + ") mask " + std::to_string(mask);
    const std::string difference = FirstDifference(rig->machine.display.surface, reference);
    ASSERT_EQ(difference, "") << call;
    const Rect changed = rig->machine.display.surface.TakeChanged();
    ASSERT_EQ(Describe(changed), Describe(reference.changed)) << call;
    const Display& display = rig->machine.display;
    ASSERT_FALSE(display.first_given || display.second_given) << call;
    ASSERT_EQ(display.current_point.x, b.x) << call;
    ASSERT_EQ(display.current_point.y, b.y) << call;
  }
}

// Every code at every phase of the 8-pixel stores, and cut at the right edge: pattern bits 7..1
// land on x + 1..x + 7 and nothing else changes.
TEST(DrawFastPaths, EveryCharacterFollowsThePatternRule) {
  const auto rig = std::make_unique<Rig>();
  Reference reference;
  for (int code = 0; code < 128; ++code) {
    for (const int x : {0, 3, 101, 630, 634, 637, 639}) {
      const int y = (code * 7 + x) % (kScreenHeight - 8);
      int16_t text_x = static_cast<int16_t>(x);
      DrawText(rig->machine, std::string(1, static_cast<char>(code)), text_x,
               static_cast<int16_t>(y), 9);
      for (int r = 0; r < 8; ++r) {
        const uint8_t pattern = kCharacterPatterns[8 * code + r];
        for (int k = 1; k <= 7; ++k) {
          if (pattern & (1 << (8 - k))) {
            reference.Set(x + k, y + r, 9);
          }
        }
      }
      ASSERT_EQ(FirstDifference(rig->machine.display.surface, reference), "")
          << "code " << code << " at x " << x;
    }
  }
}

// Random texts anywhere near the screen, with codes above 127, colours above 15 and cells cut by
// every edge or thrown off it by a wrapping x + 7, against the row-by-row rule: row r of a cell at
// x is the line from (x + 7, y + r) to (x, y + r) with the style pattern * 128, laid per pixel.
// Several cells go into one changed area, and the line state is left as the last row leaves it.
TEST(DrawFastPaths, RandomTextMatchesTheRowByRowRule) {
  const auto rig = std::make_unique<Rig>();
  Reference reference;
  std::mt19937 random(2024);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int round = 0; round < 3000; ++round) {
    // Mostly short texts; some long enough for several runs of eight cells and a part run.
    std::string text(static_cast<size_t>(pick(0, 3) == 0 ? pick(7, 90) : pick(0, 6)), ' ');
    const bool all_patterns = pick(0, 1) == 1;
    for (char& character : text) {
      character =
          static_cast<char>(!all_patterns && pick(0, 3) == 0 ? pick(128, 255) : pick(0, 127));
    }
    const int span = 8 * static_cast<int>(text.size());
    int x = 0;
    int y = 0;
    switch (pick(0, 4)) {
      case 4:  // wholly on the screen, up to its right and bottom edges
        x = span >= kScreenWidth ? pick(-8, 0) : pick(0, kScreenWidth - span);
        y = pick(0, kScreenHeight - 8);
        break;
      case 0:  // anywhere, inside or around the screen
        x = pick(-60, 700);
        y = pick(-20, 500);
        break;
      case 1:  // the cells that meet the right and bottom edges
        x = pick(590, 645);
        y = pick(465, 485);
        break;
      case 2:  // the left and top edges
        x = pick(-20, 10);
        y = pick(-10, 10);
        break;
      default:  // where x + 7 or a later cell wraps past 32767
        x = pick(32700, 32767);
        y = pick(0, 479);
    }
    const auto colour = static_cast<int16_t>(pick(-300, 300));
    // Points left pending from before are consumed by the first row, and kept by an empty text.
    const bool pending = pick(0, 1) == 1;
    rig->machine.display.first_given = false;
    rig->machine.display.second_given = false;
    if (pending) {
      SetFirstPoint(rig->machine, 1, 2);
      SetSecondPoint(rig->machine, 3, 4);
    }
    const Point before = rig->machine.display.current_point;

    int16_t text_x = static_cast<int16_t>(x);
    DrawText(rig->machine, text, text_x, static_cast<int16_t>(y), colour);

    reference.changed = {};
    auto cell_x = static_cast<int16_t>(x);
    for (const char character : text) {
      const auto code = static_cast<uint8_t>(character);
      for (int r = 0; r < 8; ++r) {
        const uint8_t pattern = code < 128 ? kCharacterPatterns[8 * code + r] : 0;
        const auto row_y = static_cast<int16_t>(y + r);
        reference.Line({static_cast<int16_t>(cell_x + 7), row_y}, {cell_x, row_y},
                       static_cast<uint8_t>(colour & 15), static_cast<uint16_t>(pattern * 128));
      }
      cell_x = static_cast<int16_t>(cell_x + 8);
    }

    const std::string call = "text of " + std::to_string(text.size()) + " at (" +
                             std::to_string(x) + "," + std::to_string(y) + ") colour " +
                             std::to_string(colour);
    ASSERT_EQ(FirstDifference(rig->machine.display.surface, reference), "") << call;
    ASSERT_EQ(Describe(rig->machine.display.surface.TakeChanged()), Describe(reference.changed))
        << call;
    ASSERT_EQ(text_x, cell_x) << call;
    const Display& display = rig->machine.display;
    const Point after = text.empty()
                            ? before
                            : Point{static_cast<int16_t>(cell_x - 8), static_cast<int16_t>(y + 7)};
    ASSERT_EQ(display.first_given, text.empty() && pending) << call;
    ASSERT_EQ(display.second_given, text.empty() && pending) << call;
    ASSERT_EQ(display.current_point.x, after.x) << call;
    ASSERT_EQ(display.current_point.y, after.y) << call;
  }
}

// Runs of cells at every phase of a row, over a drawn background: the wide stores must set exactly
// what one SetCell after another sets, and grow the changed area alike.
TEST(DrawFastPaths, WideCellStoresMatchOneCellAtATime) {
  std::mt19937 random(31);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  Surface wide;
  Surface one_by_one;
  for (int round = 0; round < 2000; ++round) {
    // Some background for the unset pixels to keep.
    const int bx = pick(0, kScreenWidth - 80), by = pick(0, kScreenHeight - 20);
    const auto background = static_cast<uint8_t>(pick(0, 15));
    for (Surface* surface : {&wide, &one_by_one}) {
      surface->FillRect(bx, by, bx + 79, by + 19, background);
      surface->TakeChanged();
    }
    std::vector<uint64_t> cells(static_cast<size_t>(pick(1, 79)));
    for (uint64_t& cell : cells) {
      switch (pick(0, 3)) {
        case 0:
          cell = 0;  // a blank cell, as a space
          break;
        case 1:
          cell = uint64_t{0x7F} << (8 * pick(0, 7));  // one row
          break;
        default:
          cell = (uint64_t{random()} << 32 | random()) & 0x7F7F7F7F7F7F7F7F;
      }
    }
    const int count = static_cast<int>(cells.size());
    const int x = pick(0, kScreenWidth - 8 * count);
    const int y = pick(0, kScreenHeight - 8);
    const auto colour = static_cast<uint8_t>(pick(0, 15));
    wide.SetCells(x, y, colour, cells.data(), count);
    one_by_one.SetCells(x, y, colour, cells.data(), count, Surface::CellStores::kOneByOne);
    const std::string call =
        std::to_string(count) + " cells at (" + std::to_string(x) + "," + std::to_string(y) + ")";
    for (int row = std::max(y - 1, 0); row <= std::min(y + 8, kScreenHeight - 1); ++row) {
      ASSERT_EQ(std::memcmp(wide.Row(row), one_by_one.Row(row), kScreenWidth), 0)
          << call << ", row " << row;
    }
    ASSERT_EQ(Describe(wide.TakeChanged()), Describe(one_by_one.TakeChanged())) << call;
  }
  ASSERT_EQ(std::memcmp(wide.Data(), one_by_one.Data(), kScreenWidth * kScreenHeight), 0);
}

// Filled rectangles of every width from every alignment of their first byte, tall enough for the
// row loop: the 32-byte stores of a row must cover exactly its pixels, and every row alike.
TEST(DrawFastPaths, FillsOfEveryWidthAndAlignmentMatchThePerPixelRule) {
  const auto rig = std::make_unique<Rig>();
  Reference reference;
  std::mt19937 random(77);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int width = 1; width <= kScreenWidth; ++width) {
    for (int shift = 0; shift < 32; shift += 1 + pick(0, 4)) {
      const int x1 = std::min(shift + pick(0, 15) * 32, kScreenWidth - width);
      const int y1 = pick(0, kScreenHeight - 6);
      const int y2 = y1 + pick(0, 5);
      const auto colour = static_cast<uint8_t>(pick(0, 15));
      // Either corner first.
      const bool flip = pick(0, 1) == 1;
      const Point a{static_cast<int16_t>(flip ? x1 + width - 1 : x1),
                    static_cast<int16_t>(flip ? y2 : y1)};
      const Point b{static_cast<int16_t>(flip ? x1 : x1 + width - 1),
                    static_cast<int16_t>(flip ? y1 : y2)};
      DrawLineFromTo(rig->machine, a.x, a.y, b.x, b.y, colour, kSolid, kFilled);
      reference.changed = {};
      reference.Draw(a, b, colour, 0xFFFF, kFilled);
      const std::string call = "fill " + std::to_string(width) + " wide from x " +
                               std::to_string(x1) + ", rows " + std::to_string(y1) + "-" +
                               std::to_string(y2);
      // The rows around the fill, where a store too many would land.
      for (int y = std::max(y1 - 1, 0); y <= std::min(y2 + 1, kScreenHeight - 1); ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          ASSERT_EQ(rig->machine.display.surface.At(x, y), reference.pixels[y * kScreenWidth + x])
              << call << ": pixel (" << x << "," << y << ")";
        }
      }
      ASSERT_EQ(Describe(rig->machine.display.surface.TakeChanged()), Describe(reference.changed))
          << call;
    }
  }
  ASSERT_EQ(FirstDifference(rig->machine.display.surface, reference), "");
}

}  // namespace
