#include "platform/surface.h"

#include <algorithm>
#include <cstring>

#include "platform/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WIZARD_HAVE_AVX2_FILL 1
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

#ifdef WIZARD_HAVE_AVX2_FILL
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
#endif

// `count` bytes from `first` in each of `rows` rows.
void FillRows(uint8_t* first, int count, int rows, uint8_t colour) {
  if (count < 32) {
    for (int row = 0; row < rows; ++row, first += kScreenWidth) {
      FillShort(first, count, colour);
    }
    return;
  }
#ifdef WIZARD_HAVE_AVX2_FILL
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

Surface::Surface() {
  pixels_.fill(0);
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
  pixels_.fill(colour);
  Mark(0, 0, kScreenWidth - 1, kScreenHeight - 1);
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
