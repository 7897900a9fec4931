// The block proof through AVX2, BMI2, CLMUL and POPCNT. The build gives this unit alone the
// flags for them; everything in it stays inside it, so nothing built with those instructions
// is shared with code that runs on machines without them.
#include "platform/items/plain_blocks.h"

#if defined(__AVX2__) && defined(__BMI2__) && defined(__PCLMUL__) && defined(__POPCNT__)

#include <immintrin.h>

#include "platform/items/plain_blocks_bit_ops.h"

namespace platform {
namespace {

struct Avx2Ops : BitOps {
  static uint64_t Bits(__m256i low, __m256i high) {
    const auto low_bits = static_cast<uint32_t>(_mm256_movemask_epi8(low));
    const auto high_bits = static_cast<uint32_t>(_mm256_movemask_epi8(high));
    return low_bits | static_cast<uint64_t>(high_bits) << 32;
  }
  static uint64_t Equal(__m256i low, __m256i high, char value) {
    const __m256i wanted = _mm256_set1_epi8(value);
    return Bits(_mm256_cmpeq_epi8(low, wanted), _mm256_cmpeq_epi8(high, wanted));
  }
  static void Classify(const char* block, ByteClasses& classes) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    classes.quotes = Equal(low, high, '"');
    classes.commas = Equal(low, high, ',');
    classes.carriage_returns = Equal(low, high, '\r');
    classes.line_feeds = Equal(low, high, '\n');
    // Shifted by 0x46, '0'..'9' are the only bytes that land on 0x76..0x7F, the top of the
    // signed range, and '3'..'9' on 0x79..0x7F.
    const __m256i shift = _mm256_set1_epi8(0x46);
    const __m256i low_shifted = _mm256_add_epi8(low, shift);
    const __m256i high_shifted = _mm256_add_epi8(high, shift);
    const __m256i below_digits = _mm256_set1_epi8(0x75);
    const __m256i below_high = _mm256_set1_epi8(0x78);
    const __m256i minus = _mm256_set1_epi8('-');
    classes.numbers = Bits(_mm256_or_si256(_mm256_cmpgt_epi8(low_shifted, below_digits),
                                           _mm256_cmpeq_epi8(low, minus)),
                           _mm256_or_si256(_mm256_cmpgt_epi8(high_shifted, below_digits),
                                           _mm256_cmpeq_epi8(high, minus)));
    classes.high_digits = Bits(_mm256_cmpgt_epi8(low_shifted, below_high),
                               _mm256_cmpgt_epi8(high_shifted, below_high));
  }
};

}  // namespace

bool Avx2BlocksBuilt() {
  return true;
}

BlockProof ProveBlocksAvx2(const char* bytes, size_t begin, size_t limit, const ShapeTables& shape,
                           bool one_line) {
  return ProveBlocks<Avx2Ops>(bytes, begin, limit, shape, one_line);
}

}  // namespace platform

#else

namespace platform {

bool Avx2BlocksBuilt() {
  return false;
}

BlockProof ProveBlocksAvx2(const char*, size_t begin, size_t, const ShapeTables&, bool) {
  return {begin, 0, begin};
}

}  // namespace platform

#endif
