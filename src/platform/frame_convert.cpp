#include "platform/frame_convert.h"

#include <algorithm>
#include <cstring>

#include "platform/palette.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WIZARD_HAVE_SSSE3_PATH 1
#endif

namespace platform {
namespace {

// Two pixels per look-up: the table of every pair of indices, 2 KB, stays in the first-level cache
// and halves the loads and stores of a pixel-by-pixel loop.
using PairTable = std::array<uint64_t, 256>;

PairTable MakePairTable(const ColourTable& colours) {
  PairTable pairs;
  for (unsigned pair = 0; pair < pairs.size(); ++pair) {
    const uint32_t two[2] = {colours[pair & 15], colours[pair >> 4]};
    std::memcpy(&pairs[pair], two, sizeof two);
  }
  return pairs;
}

void ConvertRowPortable(const uint8_t* in, int count, const ColourTable& colours,
                        const PairTable& pairs, uint32_t* out) {
  int i = 0;
  for (; i + 2 <= count; i += 2) {
    const uint64_t two = pairs[(in[i] & 15) | (in[i + 1] & 15) << 4];
    std::memcpy(out + i, &two, sizeof two);
  }
  if (i < count) {
    out[i] = colours[in[i] & 15];
  }
}

#ifdef WIZARD_HAVE_SSSE3_PATH
// Sixteen indices at a time: each colour byte is a 16-entry table, which is what one byte shuffle
// looks up, and the four byte planes are then interleaved into sixteen 32-bit pixels.
[[gnu::target("ssse3")]] void ConvertRowVector(const uint8_t* in, int count,
                                               const ColourTable& colours, uint32_t* out) {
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
    _mm_storeu_si128(target, _mm_unpacklo_epi16(low01, low23));
    _mm_storeu_si128(target + 1, _mm_unpackhi_epi16(low01, low23));
    _mm_storeu_si128(target + 2, _mm_unpacklo_epi16(high01, high23));
    _mm_storeu_si128(target + 3, _mm_unpackhi_epi16(high01, high23));
  }
  for (; i < count; ++i) {
    out[i] = colours[in[i] & 15];
  }
}
#endif

}  // namespace

const ColourTable& DefaultColourTable() {
  static const ColourTable table = [] {
    ColourTable colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
      const Rgb& rgb = kDefaultPalette[i];
      colours[i] = 0xFF000000u | static_cast<uint32_t>(rgb.r) << 16 |
                   static_cast<uint32_t>(rgb.g) << 8 | rgb.b;
    }
    return colours;
  }();
  return table;
}

namespace detail {

bool HasVectorPath() {
#ifdef WIZARD_HAVE_SSSE3_PATH
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
#else
  return false;
#endif
}

void ConvertRow(const uint8_t* in, int count, const ColourTable& colours, uint32_t* out,
                RowPath path) {
#ifdef WIZARD_HAVE_SSSE3_PATH
  if (path == RowPath::kVector || (path == RowPath::kBest && HasVectorPath())) {
    ConvertRowVector(in, count, colours, out);
    return;
  }
#endif
  ConvertRowPortable(in, count, colours, MakePairTable(colours), out);
}

}  // namespace detail

void ConvertArea(const Surface& surface, const Rect& area, int scale, const ColourTable& colours,
                 void* out, ptrdiff_t out_pitch_bytes) {
  const int x1 = std::max(area.x1, 0);
  const int y1 = std::max(area.y1, 0);
  const int x2 = std::min(area.x2, kScreenWidth - 1);
  const int y2 = std::min(area.y2, kScreenHeight - 1);
  if (x1 > x2 || y1 > y2 || scale < 1) {
    return;
  }
  // Clipping moved the corner: start from the window pixel of the clipped corner.
  auto* out_bytes = static_cast<uint8_t*>(out) + (y1 - area.y1) * scale * out_pitch_bytes +
                    static_cast<ptrdiff_t>(x1 - area.x1) * scale * 4;
  const int width = x2 - x1 + 1;
  const size_t row_bytes = static_cast<size_t>(width) * scale * 4;
  const bool vector = detail::HasVectorPath();
  const PairTable pairs = vector ? PairTable{} : MakePairTable(colours);
  auto convert_row = [&](const uint8_t* in, uint32_t* row_out) {
    if (vector) {
      detail::ConvertRow(in, width, colours, row_out, detail::RowPath::kVector);
    } else {
      ConvertRowPortable(in, width, colours, pairs, row_out);
    }
  };
  std::array<uint32_t, kScreenWidth> unscaled;
  for (int y = y1; y <= y2; ++y) {
    auto* target = reinterpret_cast<uint32_t*>(out_bytes);
    if (scale == 1) {
      convert_row(surface.Row(y) + x1, target);
    } else {
      convert_row(surface.Row(y) + x1, unscaled.data());
      for (int i = 0; i < width; ++i) {
        std::fill_n(target + static_cast<ptrdiff_t>(i) * scale, scale, unscaled[i]);
      }
    }
    // The other rows of a scaled pixel row are copies of the first.
    for (int copy = 1; copy < scale; ++copy) {
      std::memcpy(out_bytes + copy * out_pitch_bytes, out_bytes, row_bytes);
    }
    out_bytes += scale * out_pitch_bytes;
  }
}

}  // namespace platform
