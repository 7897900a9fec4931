// The block proof through AVX-512 (F and BW) with BMI2, CLMUL and POPCNT. A compare of 64 bytes
// gives its mask in one step, so the classes of the byte before each byte come from a second
// load instead of from masks carried over. The build gives this unit alone the flags for these
// instructions; nothing built with them is shared with code that runs on machines without them.
#include "platform/items/plain_blocks.h"

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__BMI2__) && defined(__PCLMUL__) && \
    defined(__POPCNT__)

#include <immintrin.h>

#include "platform/items/plain_blocks_bit_ops.h"

namespace platform {
namespace {

struct Avx512Ops : BitOps {
  static __m512i Load(const char* at) { return _mm512_loadu_si512(at); }
  static uint64_t Equal(__m512i bytes, char value) {
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(value));
  }
  // Bytes from `low` to `low` + `span`, as one unsigned compare after a subtraction.
  static uint64_t Within(__m512i bytes, char low, char span) {
    return _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(low)),
                                  _mm512_set1_epi8(span));
  }
  static uint64_t Numbers(__m512i bytes) { return Within(bytes, '0', 9) | Equal(bytes, '-'); }

  static void Classify(const char* block, ByteClasses& classes) {
    const __m512i bytes = Load(block);
    classes.quotes = Equal(bytes, '"');
    classes.commas = Equal(bytes, ',');
    classes.carriage_returns = Equal(bytes, '\r');
    classes.line_feeds = Equal(bytes, '\n');
    classes.numbers = Numbers(bytes);
    classes.high_digits = Within(bytes, '3', 6);
  }
  static void ClassifyBefore(const char* block, ClassesBefore& before) {
    const __m512i bytes = Load(block - 1);
    const uint64_t numbers = Numbers(bytes);
    before.lfs = Equal(bytes, '\n');
    before.numbers = numbers;
    before.cl = Equal(bytes, ',') | before.lfs;
    before.ncl = numbers | before.cl;
    before.nq = numbers | Equal(bytes, '"');
    before.crs = Equal(bytes, '\r');
  }
};

}  // namespace

bool Avx512BlocksBuilt() {
  return true;
}

BlockProof ProveBlocksAvx512(const char* bytes, size_t begin, size_t limit,
                             const ShapeTables& shape, bool one_line) {
  return ProveBlocks<Avx512Ops>(bytes, begin, limit, shape, one_line);
}

}  // namespace platform

#else

namespace platform {

bool Avx512BlocksBuilt() {
  return false;
}

BlockProof ProveBlocksAvx512(const char*, size_t begin, size_t, const ShapeTables&, bool) {
  return {begin, 0, begin};
}

}  // namespace platform

#endif
