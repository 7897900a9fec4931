// The 640x480 screen as one palette index per pixel, and the area changed since it was last shown.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// A pixel position; signed 16-bit, as every coordinate the program passes.
struct Point {
  int16_t x = 0, y = 0;
};

// Inclusive corners; empty when x1 > x2.
struct Rect {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;

  bool Empty() const { return x1 > x2 || y1 > y2; }
  int Width() const { return Empty() ? 0 : x2 - x1 + 1; }
  int Height() const { return Empty() ? 0 : y2 - y1 + 1; }
  void Unite(const Rect& other);
};

namespace detail {

// What one pattern byte draws over 8 pixels, bit 7 on the first: the pixels as byte lanes of 0xFF
// (bit set) or 0 (bit clear), the first pixel in the lowest address, so that one masked 8-byte
// store draws the byte; and the offsets of its first and last set pixel. A zero byte has a first
// past and a last before any row, which leave a row's changed span as it was.
struct EightPixels {
  uint64_t lanes = 0;
  int16_t first = 0, last = 0;
};

constexpr std::array<EightPixels, 256> MakeEightPixels() {
  std::array<EightPixels, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    EightPixels& entry = table[bits];
    entry.first = 640;
    entry.last = -640;
    for (int k = 7; k >= 0; --k) {
      if (bits & (0x80u >> k)) {
        const int lane = std::endian::native == std::endian::little ? k : 7 - k;
        entry.lanes |= uint64_t{0xFF} << (8 * lane);
        entry.first = static_cast<int16_t>(k);
        entry.last = entry.last < 0 ? static_cast<int16_t>(k) : entry.last;
      }
    }
  }
  return table;
}
inline constexpr std::array<EightPixels, 256> kEightPixels = MakeEightPixels();

// Each colour in every byte of a word: a load rather than a multiplication per row.
constexpr std::array<uint64_t, 16> MakeColourWords() {
  std::array<uint64_t, 16> words{};
  for (uint64_t colour = 0; colour < 16; ++colour) {
    words[colour] = colour * 0x0101010101010101;
  }
  return words;
}
inline constexpr std::array<uint64_t, 16> kColourWords = MakeColourWords();

}  // namespace detail

class Surface {
 public:
  // Black. Its memory comes zeroed from the system and is touched only where drawn: the screen
  // of a short run is mostly never drawn, and each page touched costs the start-up a fault.
  Surface();
  Surface(const Surface& other);
  Surface& operator=(const Surface& other);
  Surface(Surface&&) noexcept = default;
  Surface& operator=(Surface&&) noexcept = default;
  ~Surface() = default;

  uint8_t At(int x, int y) const { return pixels_[y * kScreenWidth + x]; }
  const uint8_t* Row(int y) const { return &pixels_[y * kScreenWidth]; }
  const uint8_t* Data() const { return pixels_.get(); }

  // Callers clip; every write marks its pixels as changed.
  void Set(int x, int y, uint8_t colour) {
    pixels_[y * kScreenWidth + x] = colour;
    Mark(x, y, x, y);
  }
  void FillRow(int x1, int x2, int y, uint8_t colour);
  // Row by row from the top.
  void FillRect(int x1, int y1, int x2, int y2, uint8_t colour);
  void FillColumn(int x, int y1, int y2, uint8_t colour);
  // Sets the pixels x .. x + 7 of row y whose bit in `bits` is 1, bit 7 on x, with one 8-byte
  // store that rewrites the others as they were; x + 7 must be on the screen. Marks only the
  // pixels it sets. A blank row (most characters' last) returns at once; otherwise no branches.
  void SetEight(int x, int y, uint8_t colour, uint8_t bits) {
    if (bits == 0) {
      return;
    }
    const detail::EightPixels& drawn = detail::kEightPixels[bits];
    StoreEight(&pixels_[y * kScreenWidth + x], detail::kColourWords[colour & 15], drawn.lanes);
    Mark(x + drawn.first, y, x + drawn.last, y);
  }
  // SetEight for the eight rows y .. y + 7 at once, row y + r taking the bits (rows >> 8r) & 0xFF;
  // x + 7 and y + 7 must be on the screen. A character cell: its rows need no branch each, and the
  // changed area grows once, by the box of the pixels set.
  void SetCell(int x, int y, uint8_t colour, uint64_t rows) {
    if (rows == 0) {
      return;
    }
    const uint64_t word = detail::kColourWords[colour & 15];
    uint8_t* at = &pixels_[y * kScreenWidth + x];
    for (int r = 0; r < 8; ++r, at += kScreenWidth) {
      // A blank row is stored as it was: cheaper than a branch that would often mispredict.
      StoreEight(at, word, detail::kEightPixels[(rows >> (8 * r)) & 0xFF].lanes);
    }
    uint64_t columns = rows | rows >> 32;
    columns |= columns >> 16;
    columns |= columns >> 8;
    const detail::EightPixels& box = detail::kEightPixels[columns & 0xFF];
    // The first and last row with a bit set.
    const auto top = static_cast<unsigned>(std::countr_zero(rows)) / 8;
    const auto bottom = 7 - static_cast<unsigned>(std::countl_zero(rows)) / 8;
    Mark(x + box.first, y + static_cast<int>(top), x + box.last, y + static_cast<int>(bottom));
  }
  // How SetCells stores: one cell after another as SetCell does, or eight cells' row in one
  // masked store where the processor has AVX-512BW (else one after another).
  enum class CellStores { kOneByOne, kWide };
  // SetCell for `count` cells side by side, cell i at x + 8i taking cells[i]; every cell must be
  // on the screen. Text: the changed area grows once, by the box of every pixel set.
  void SetCells(int x, int y, uint8_t colour, const uint64_t* cells, int count,
                CellStores stores = CellStores::kWide);
  // Sets the pixels of row y from x1 to x2 whose bit in `pattern` is 1: bit 15 on x1, bit 14 on
  // x1 + 1 and so on, starting again at bit 15 every 16 pixels. Marks only the pixels it sets.
  void SetPattern(int x1, int x2, int y, uint8_t colour, uint16_t pattern);
  void Clear(uint8_t colour);

  // The smallest rectangle holding every pixel written since TakeChanged was last called.
  Rect Changed() const;
  Rect TakeChanged();
  // Adds an area, on the screen, to the changed one.
  void MarkChanged(const Rect& area);

 private:
  // The pixels of `lanes` (byte lanes of 0xFF) take the colour of `word`; the others stay.
  static void StoreEight(uint8_t* at, uint64_t word, uint64_t lanes) {
    uint64_t eight;
    std::memcpy(&eight, at, sizeof eight);
    eight = (eight & ~lanes) | (word & lanes);
    std::memcpy(at, &eight, sizeof eight);
  }
  // Adds a box, on the screen, to the changed area: minimums and maximums without a branch, the
  // empty area being a box with its far corner before its near one. Every write comes here, so
  // here the surface stops being of one colour.
  void Mark(int x1, int y1, int x2, int y2) {
    uniform_colour_ = kMixed;
    changed_x1_ = std::min(changed_x1_, x1);
    changed_y1_ = std::min(changed_y1_, y1);
    changed_x2_ = std::max(changed_x2_, x2);
    changed_y2_ = std::max(changed_y2_, y2);
  }

  static constexpr size_t kPixelCount = size_t{kScreenWidth} * kScreenHeight;
  struct FreePixels {
    void operator()(uint8_t* pixels) const { std::free(pixels); }
  };
  std::unique_ptr<uint8_t[], FreePixels> pixels_;
  // The colour of every pixel while the surface is one colour since its creation or a Clear, else
  // kMixed: a Clear to that colour then has nothing to write.
  static constexpr int kMixed = -1;
  int uniform_colour_ = 0;
  // The smallest box holding every written pixel; empty as (640, 480)-(-1, -1).
  int changed_x1_ = kScreenWidth, changed_y1_ = kScreenHeight;
  int changed_x2_ = -1, changed_y2_ = -1;
};

}  // namespace platform
