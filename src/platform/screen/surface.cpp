#include "platform/screen/surface.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/cpu_features.h"

#ifdef WIZARD_HAVE_X86_PATHS
#include <immintrin.h>
#endif

namespace platform {
namespace {

// Fewer than 32 bytes of one row: two stores of the largest width that fits, overlapping in the
// middle, as a library memset does after it has spent a call and a dispatch on the length.
void FillShort(uint8_t* at, int count, uint8_t colour) {
  const uint64_t word = uint64_t{colour} * 0x0101010101010101;
  auto store = [&](uint8_t* to, size_t bytes) { std::memcpy(to, &word, bytes); };
  if (count >= 16) {
    store(at, 8);
    store(at + 8, 8);
    store(at + count - 16, 8);
    store(at + count - 8, 8);
  } else if (count >= 8) {
    store(at, 8);
    store(at + count - 8, 8);
  } else if (count >= 4) {
    store(at, 4);
    store(at + count - 4, 4);
  } else if (count >= 2) {
    store(at, 2);
    store(at + count - 2, 2);
  } else if (count == 1) {
    *at = colour;
  }
}

#ifdef WIZARD_HAVE_X86_PATHS
// The windows' rows are a few hundred bytes, where the library's memset spends much of its time
// choosing a method: 32-byte stores fill them about twice as fast. The first and last may be
// unaligned and overlap the others; those between are aligned, as a store across two cache lines
// costs nearly two. A row is 640 bytes, a multiple of 32, so every row of a rectangle has the
// same alignment and the same number of aligned stores, worked out once.
[[gnu::target("avx2")]] void FillRowsAvx2(uint8_t* first, int count, int rows, uint8_t colour) {
  const __m256i fill = _mm256_set1_epi8(static_cast<char>(colour));
  const int head = 32 - static_cast<int>(reinterpret_cast<uintptr_t>(first) & 31);
  const int aligned = (count - head) / 32;
  for (int row = 0; row < rows; ++row, first += kScreenWidth) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(first), fill);
    auto* next = reinterpret_cast<__m256i*>(first + head);
#pragma GCC unroll 8
    for (int k = 0; k < aligned; ++k) {
      _mm256_store_si256(next + k, fill);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + count - 32), fill);
  }
}

const bool kHasAvx2 = CpuHas(CpuFeature::kAvx2);
const bool kHasAvx512bw = CpuHas(CpuFeature::kAvx512bw);

// Little-endian words of byte tables repeated in each 128-bit lane (lo, hi) for byte shuffles.
[[gnu::target("avx512f")]] __m512i EveryLane(uint64_t lo, uint64_t hi) {
  return _mm512_set4_epi64(static_cast<long long>(hi), static_cast<long long>(lo),
                           static_cast<long long>(hi), static_cast<long long>(lo));
}

// What the cells set, for the changed area: the columns (bit i for x + i, up to 64 cells) and the
// rows (bit r for y + r) that hold a set pixel.
struct CellBox {
  uint64_t first_columns = 0;  // of the first block of eight cells with any pixel
  int first_block = -1;
  uint64_t last_columns = 0;  // of the last such block
  int last_block = -1;
  unsigned rows = 0;
};

// Eight cells make 64 pixels of each of their rows: their rows turned into one mask a row (a byte
// transpose, then each byte's bits reversed, as bit 7 of a pattern is the leftmost pixel) and
// each row drawn by one masked store, which leaves the unset pixels unread and unwritten.
[[gnu::target("avx512f,avx512bw")]] CellBox SetCellsAvx512(uint8_t* at, uint8_t colour,
                                                           const uint64_t* cells, int count) {
  // Within each 128-bit lane (two cells), row r of both cells next to each other: bytes 0, 8, 1,
  // 9, ... 7, 15...
  const __m512i pair_rows = EveryLane(0x0B030A0209010800, 0x0F070E060D050C04);
  // ...then the four lanes' pairs of row r together: word 4r + l from word 8l + r.
  const __m512i gather_rows =
      _mm512_set_epi16(31, 23, 15, 7, 30, 22, 14, 6, 29, 21, 13, 5, 28, 20, 12, 4, 27, 19, 11, 3,
                       26, 18, 10, 2, 25, 17, 9, 1, 24, 16, 8, 0);
  // A nibble's bits reversed, as the high and as the low nibble of a byte.
  const __m512i reversed_high = EveryLane(0xE060A020C0408000, 0xF070B030D0509010);
  const __m512i reversed_low = EveryLane(0x0E060A020C040800, 0x0F070B030D050901);
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  const __m512i fill = _mm512_set1_epi8(static_cast<char>(colour));
  CellBox box;
  for (int block = 0; count > 0; ++block, count -= 8, cells += 8, at += 64) {
    const auto present = static_cast<__mmask8>(count >= 8 ? 0xFFu : (1u << count) - 1);
    const __m512i words = _mm512_maskz_loadu_epi64(present, cells);
    const __m512i by_row =
        _mm512_permutexvar_epi16(gather_rows, _mm512_shuffle_epi8(words, pair_rows));
    const __m512i masks = _mm512_or_si512(
        _mm512_shuffle_epi8(reversed_high, _mm512_and_si512(by_row, nibble)),
        _mm512_shuffle_epi8(reversed_low, _mm512_and_si512(_mm512_srli_epi16(by_row, 4), nibble)));
    alignas(64) uint64_t rows[8];
    _mm512_store_si512(rows, masks);
    uint64_t columns = 0;
    for (int r = 0; r < 8; ++r) {
      _mm512_mask_storeu_epi8(at + r * kScreenWidth, _cvtu64_mask64(rows[r]), fill);
      columns |= rows[r];
    }
    box.rows |= _mm512_test_epi64_mask(masks, masks);
    if (columns != 0) {
      if (box.first_block < 0) {
        box.first_block = block;
        box.first_columns = columns;
      }
      box.last_block = block;
      box.last_columns = columns;
    }
  }
  return box;
}
#endif

// `count` bytes from `first` in each of `rows` rows.
void FillRows(uint8_t* first, int count, int rows, uint8_t colour) {
  if (count < 32) {
    for (int row = 0; row < rows; ++row, first += kScreenWidth) {
      FillShort(first, count, colour);
    }
    return;
  }
#ifdef WIZARD_HAVE_X86_PATHS
  if (kHasAvx2) {
    FillRowsAvx2(first, count, rows, colour);
    return;
  }
#endif
  for (int row = 0; row < rows; ++row, first += kScreenWidth) {
    std::memset(first, colour, static_cast<size_t>(count));
  }
}

}  // namespace

void Rect::Unite(const Rect& other) {
  if (other.Empty()) {
    return;
  }
  if (Empty()) {
    *this = other;
    return;
  }
  x1 = std::min(x1, other.x1);
  y1 = std::min(y1, other.y1);
  x2 = std::max(x2, other.x2);
  y2 = std::max(y2, other.y2);
}

Surface::Surface() : pixels_(static_cast<uint8_t*>(std::calloc(kPixelCount, 1))) {
  if (!pixels_) {
    throw std::bad_alloc();
  }
}

Surface::Surface(const Surface& other) : Surface() {
  *this = other;
}

Surface& Surface::operator=(const Surface& other) {
  if (this != &other) {
    if (!pixels_) {  // moved from
      *this = Surface();
    }
    std::memcpy(pixels_.get(), other.pixels_.get(), kPixelCount);
    uniform_colour_ = other.uniform_colour_;
    changed_x1_ = other.changed_x1_;
    changed_y1_ = other.changed_y1_;
    changed_x2_ = other.changed_x2_;
    changed_y2_ = other.changed_y2_;
  }
  return *this;
}

void Surface::SetCells(int x, int y, uint8_t colour, const uint64_t* cells, int count,
                       CellStores stores) {
#ifdef WIZARD_HAVE_X86_PATHS
  if (stores == CellStores::kWide && kHasAvx512bw) {
    const CellBox box = SetCellsAvx512(&pixels_[y * kScreenWidth + x], colour & 15, cells, count);
    if (box.first_block >= 0) {
      Mark(x + 64 * box.first_block + std::countr_zero(box.first_columns),
           y + std::countr_zero(box.rows),
           x + 64 * box.last_block + 63 - std::countl_zero(box.last_columns),
           y + 31 - std::countl_zero(box.rows));
    }
    return;
  }
#endif
  for (int i = 0; i < count; ++i) {
    SetCell(x + 8 * i, y, colour, cells[i]);
  }
}

void Surface::FillRow(int x1, int x2, int y, uint8_t colour) {
  FillRows(&pixels_[y * kScreenWidth + x1], x2 - x1 + 1, 1, colour);
  Mark(x1, y, x2, y);
}

void Surface::FillRect(int x1, int y1, int x2, int y2, uint8_t colour) {
  FillRows(&pixels_[y1 * kScreenWidth + x1], x2 - x1 + 1, y2 - y1 + 1, colour);
  Mark(x1, y1, x2, y2);
}

void Surface::FillColumn(int x, int y1, int y2, uint8_t colour) {
  uint8_t* at = &pixels_[y1 * kScreenWidth + x];
  int left = y2 - y1 + 1;
  // Four rows a step: the window's edges are columns some 220 rows long.
  for (; left >= 4; left -= 4, at += 4 * kScreenWidth) {
    at[0] = colour;
    at[kScreenWidth] = colour;
    at[2 * kScreenWidth] = colour;
    at[3 * kScreenWidth] = colour;
  }
  for (; left > 0; --left, at += kScreenWidth) {
    *at = colour;
  }
  Mark(x, y1, x, y2);
}

void Surface::SetPattern(int x1, int x2, int y, uint8_t colour, uint16_t pattern) {
  bool high_byte = true;
  for (int x = x1; x <= x2; x += 8, high_byte = !high_byte) {
    auto bits = static_cast<uint8_t>(high_byte ? pattern >> 8 : pattern);
    const int count = std::min(8, x2 - x + 1);
    bits = static_cast<uint8_t>(bits & (0xFF << (8 - count)));  // pixels past x2 are not drawn
    if (x + 8 <= kScreenWidth) {
      SetEight(x, y, colour, bits);
      continue;
    }
    // The 8-byte store would run past the row's end.
    for (int k = 0; k < count; ++k) {
      if (bits & (0x80 >> k)) {
        Set(x + k, y, colour);
      }
    }
  }
}

void Surface::Clear(uint8_t colour) {
  const bool already = uniform_colour_ == colour;
  Mark(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  if (!already) {
    std::memset(pixels_.get(), colour, kPixelCount);
  }
  uniform_colour_ = colour;
}

Rect Surface::Changed() const {
  const Rect changed{changed_x1_, changed_y1_, changed_x2_, changed_y2_};
  return changed.Empty() ? Rect{} : changed;
}

Rect Surface::TakeChanged() {
  const Rect taken = Changed();
  changed_x1_ = kScreenWidth;
  changed_y1_ = kScreenHeight;
  changed_x2_ = -1;
  changed_y2_ = -1;
  return taken;
}

void Surface::MarkChanged(const Rect& area) {
  if (!area.Empty()) {
    Mark(area.x1, area.y1, area.x2, area.y2);
  }
}

}  // namespace platform
