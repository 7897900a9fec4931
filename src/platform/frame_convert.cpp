#include "platform/frame_convert.h"

#include <cstring>

#include "platform/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WIZARD_HAVE_SSSE3_PATH 1
#endif

namespace platform {
namespace {

#ifdef WIZARD_HAVE_SSSE3_PATH
// Sixteen indices at a time: each byte of the table's pixels is a 16-entry table, which is what one
// byte shuffle looks up, and the four byte planes are then interleaved into sixteen pixels.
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

bool HasVectorRowPath() {
#ifdef WIZARD_HAVE_SSSE3_PATH
  static const bool has = CpuHas(CpuFeature::kSsse3);
  return has;
#else
  return false;
#endif
}

RowConverter::RowConverter(const ColourTable& colours, RowPath path)
    : colours_(colours),
      vector_(path == RowPath::kVector || (path == RowPath::kBest && HasVectorRowPath())) {
#ifndef WIZARD_HAVE_SSSE3_PATH
  vector_ = false;
#endif
  if (!vector_) {
    // Two pixels per look-up: the table of every pair of indices, 2 KB, stays in the first-level
    // cache and halves the loads and stores of a pixel-by-pixel loop.
    for (unsigned pair = 0; pair < pairs_.size(); ++pair) {
      const uint32_t two[2] = {colours[pair & 15], colours[pair >> 4]};
      std::memcpy(&pairs_[pair], two, sizeof two);
    }
  }
}

void RowConverter::operator()(const uint8_t* in, int count, uint32_t* out) const {
#ifdef WIZARD_HAVE_SSSE3_PATH
  if (vector_) {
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

}  // namespace platform
