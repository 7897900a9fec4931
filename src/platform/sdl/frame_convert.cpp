#include "platform/sdl/frame_convert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/cpu_features.h"

#ifdef WIZARD_HAVE_X86_PATHS
#include <immintrin.h>
#endif

namespace platform::sdl {
namespace {

#ifdef WIZARD_HAVE_X86_PATHS
// Sixteen indices at a time: each byte of the table's pixels is a 16-entry table, which is what one
// byte shuffle looks up, and the four byte planes are then interleaved into sixteen pixels.
[[gnu::target("ssse3")]] void ConvertRowVector(const uint8_t* in, int count,
                                               const PixelTable& colours, uint32_t* out) {
  alignas(16) uint8_t planes[4][16];
  for (int index = 0; index < 16; ++index) {
    for (int byte = 0; byte < 4; ++byte) {
      planes[byte][index] = static_cast<uint8_t>(colours[index] >> (8 * byte));
    }
  }
  const __m128i plane0 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[0]));
  const __m128i plane1 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1]));
  const __m128i plane2 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[2]));
  const __m128i plane3 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[3]));
  const __m128i low_nibble = _mm_set1_epi8(0x0F);
  int i = 0;
  // Up to three pixels one by one, so that every 16-byte store lies inside one cache line.
  for (; i < count && (reinterpret_cast<uintptr_t>(out + i) & 15) != 0; ++i) {
    out[i] = colours[in[i] & 15];
  }
  for (; i + 16 <= count; i += 16) {
    const __m128i indices =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), low_nibble);
    const __m128i byte0 = _mm_shuffle_epi8(plane0, indices);
    const __m128i byte1 = _mm_shuffle_epi8(plane1, indices);
    const __m128i byte2 = _mm_shuffle_epi8(plane2, indices);
    const __m128i byte3 = _mm_shuffle_epi8(plane3, indices);
    const __m128i low01 = _mm_unpacklo_epi8(byte0, byte1);
    const __m128i high01 = _mm_unpackhi_epi8(byte0, byte1);
    const __m128i low23 = _mm_unpacklo_epi8(byte2, byte3);
    const __m128i high23 = _mm_unpackhi_epi8(byte2, byte3);
    auto* target = reinterpret_cast<__m128i*>(out + i);
    _mm_store_si128(target, _mm_unpacklo_epi16(low01, low23));
    _mm_store_si128(target + 1, _mm_unpackhi_epi16(low01, low23));
    _mm_store_si128(target + 2, _mm_unpacklo_epi16(high01, high23));
    _mm_store_si128(target + 3, _mm_unpackhi_epi16(high01, high23));
  }
  for (; i < count; ++i) {
    out[i] = colours[in[i] & 15];
  }
}

// Sixteen indices widened to sixteen 32-bit lanes, and the whole table in one register: a permute
// looks every lane up by its low four bits, which are the index & 15 the planes would show.
// GCC 12's own intrinsics take their undefined first operand for an uninitialized variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
[[gnu::target("avx512f")]] __m512i LookUpSixteen(const uint8_t* in, __m512i table) {
  return _mm512_permutexvar_epi32(
      _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))), table);
}

[[gnu::target("avx512f")]] void ConvertRowWide(const uint8_t* in, int count,
                                               const PixelTable& colours, uint32_t* out) {
  if (count < 16) {
    for (int i = 0; i < count; ++i) {
      out[i] = colours[in[i] & 15];
    }
    return;
  }
  const __m512i table = _mm512_loadu_si512(colours.data());
  // A 64-byte store across two cache lines costs nearly two: the pixels before the first line
  // boundary go in one masked store, every later step is aligned, and the last sixteen pixels
  // are stored again from the row's end, overlapping the step before.
  const auto misaligned = static_cast<int>(reinterpret_cast<uintptr_t>(out) & 63) / 4;
  int i = 0;
  if (misaligned != 0) {
    const auto head = static_cast<__mmask16>((1u << (16 - misaligned)) - 1);
    _mm512_mask_storeu_epi32(out, head, LookUpSixteen(in, table));
    i = 16 - misaligned;
  }
  for (; i + 16 <= count; i += 16) {
    _mm512_store_si512(out + i, LookUpSixteen(in + i, table));
  }
  if (i < count) {
    _mm512_storeu_si512(out + count - 16, LookUpSixteen(in + count - 16, table));
  }
}
#pragma GCC diagnostic pop
#endif

}  // namespace

bool HasRowPath(RowPath path) {
  switch (path) {
    case RowPath::kBest:
    case RowPath::kPortable:
      return true;
#ifdef WIZARD_HAVE_X86_PATHS
    case RowPath::kVector: {
      static const bool has = CpuHas(CpuFeature::kSsse3);
      return has;
    }
    case RowPath::kWide: {
      static const bool has = CpuHas(CpuFeature::kAvx512f);
      return has;
    }
#endif
    default:
      return false;
  }
}

RowConverter::RowConverter(const PixelTable& colours, RowPath path)
    : colours_(colours), path_(path) {
  if (path_ == RowPath::kBest) {
    path_ = HasRowPath(RowPath::kWide)     ? RowPath::kWide
            : HasRowPath(RowPath::kVector) ? RowPath::kVector
                                           : RowPath::kPortable;
  }
  if (path_ == RowPath::kPortable) {
    // Two pixels per look-up: the table of every pair of indices, 2 KB, stays in the first-level
    // cache and halves the loads and stores of a pixel-by-pixel loop.
    for (unsigned pair = 0; pair < pairs_.size(); ++pair) {
      const uint32_t two[2] = {colours[pair & 15], colours[pair >> 4]};
      std::memcpy(&pairs_[pair], two, sizeof two);
    }
  }
}

void RowConverter::operator()(const uint8_t* in, int count, uint32_t* out) const {
#ifdef WIZARD_HAVE_X86_PATHS
  if (path_ == RowPath::kWide) {
    ConvertRowWide(in, count, colours_, out);
    return;
  }
  if (path_ == RowPath::kVector) {
    ConvertRowVector(in, count, colours_, out);
    return;
  }
#endif
  int i = 0;
  for (; i + 2 <= count; i += 2) {
    const uint64_t two = pairs_[(in[i] & 15) | (in[i + 1] & 15) << 4];
    std::memcpy(out + i, &two, sizeof two);
  }
  if (i < count) {
    out[i] = colours_[in[i] & 15];
  }
}

void ConvertArea(const uint8_t* picture, const Rect& area, const PixelTable& table, int scale,
                 uint8_t* destination, int pitch_bytes) {
  if (area.Empty()) {
    return;
  }
  const RowConverter convert(table);
  const int width = area.Width();
  const size_t row_bytes = static_cast<size_t>(width) * scale * sizeof(uint32_t);
  std::array<uint32_t, kScreenWidth> unscaled;
  for (int y = area.y1; y <= area.y2; ++y) {
    const uint8_t* source = picture + y * kScreenWidth + area.x1;
    uint8_t* first_row =
        destination + static_cast<std::ptrdiff_t>(y - area.y1) * scale * pitch_bytes;
    auto* out = reinterpret_cast<uint32_t*>(first_row);
    if (scale == 1) {
      convert(source, width, out);
    } else {
      convert(source, width, unscaled.data());
      for (int x = 0; x < width; ++x) {
        std::fill_n(out + static_cast<std::ptrdiff_t>(x) * scale, scale, unscaled[x]);
      }
    }
    // The other rows of the scaled row are copies of the first.
    for (int k = 1; k < scale; ++k) {
      std::memcpy(first_row + static_cast<std::ptrdiff_t>(k) * pitch_bytes, first_row, row_bytes);
    }
  }
}

}  // namespace platform::sdl
