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

#ifdef WIZARD_HAVE_AVX2_FILL
// The windows' rows are a few hundred bytes, where the library's memset spends much of its time
// choosing a method: 32-byte stores fill them about twice as fast. The first and last may be
// unaligned and overlap the others; those between are aligned, as a store across two cache lines
// costs nearly two.
[[gnu::target("avx2")]] void FillBytesAvx2(uint8_t* at, int count, uint8_t colour) {
  const __m256i fill = _mm256_set1_epi8(static_cast<char>(colour));
  uint8_t* const end = at + count;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), fill);
  const auto first_aligned = (reinterpret_cast<uintptr_t>(at) + 32) & ~uintptr_t{31};
  for (auto* next = reinterpret_cast<uint8_t*>(first_aligned); next + 32 <= end; next += 32) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(next), fill);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), fill);
}

const bool kHasAvx2 = CpuHas(CpuFeature::kAvx2);
#endif

void FillBytes(uint8_t* at, int count, uint8_t colour) {
#ifdef WIZARD_HAVE_AVX2_FILL
  if (kHasAvx2 && count >= 32) {
    FillBytesAvx2(at, count, colour);
    return;
  }
#endif
  std::memset(at, colour, static_cast<size_t>(count));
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
  changed_left_.fill(kScreenWidth);
  changed_right_.fill(-1);
}

void Surface::FillRow(int x1, int x2, int y, uint8_t colour) {
  FillBytes(&pixels_[y * kScreenWidth + x1], x2 - x1 + 1, colour);
  MarkRow(x1, x2, y);
}

void Surface::FillRect(int x1, int y1, int x2, int y2, uint8_t colour) {
  for (int y = y1; y <= y2; ++y) {
    FillBytes(&pixels_[y * kScreenWidth + x1], x2 - x1 + 1, colour);
  }
  MarkRows(x1, x2, y1, y2);
}

void Surface::FillColumn(int x, int y1, int y2, uint8_t colour) {
  for (int y = y1; y <= y2; ++y) {
    pixels_[y * kScreenWidth + x] = colour;
  }
  MarkRows(x, x, y1, y2);
}

void Surface::MarkRows(int x1, int x2, int y1, int y2) {
  // A loop of its own, which the compiler turns into vector minimums and maximums.
  const auto left = static_cast<int16_t>(x1);
  const auto right = static_cast<int16_t>(x2);
  for (int y = y1; y <= y2; ++y) {
    changed_left_[y] = std::min(changed_left_[y], left);
    changed_right_[y] = std::max(changed_right_[y], right);
  }
  any_changed_ = true;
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
  MarkChanged({0, 0, kScreenWidth - 1, kScreenHeight - 1});
}

Rect Surface::Changed() const {
  Rect changed;
  if (!any_changed_) {
    return changed;
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    if (changed_left_[y] <= changed_right_[y]) {
      changed.Unite({changed_left_[y], y, changed_right_[y], y});
    }
  }
  return changed;
}

Rect Surface::TakeChanged() {
  const Rect taken = Changed();
  if (!taken.Empty()) {
    std::fill(&changed_left_[taken.y1], &changed_left_[taken.y2] + 1, kScreenWidth);
    std::fill(&changed_right_[taken.y1], &changed_right_[taken.y2] + 1, -1);
  }
  any_changed_ = false;
  return taken;
}

void Surface::MarkChanged(const Rect& area) {
  if (!area.Empty()) {
    MarkRows(area.x1, area.x2, area.y1, area.y2);
  }
}

}  // namespace platform
