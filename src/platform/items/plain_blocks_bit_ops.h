// The word operations of the block proof through CLMUL, BMI2 and POPCNT, for the units built for
// those instructions. Everything here has internal linkage: no unit shares code built with the
// flags of another.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace platform {
namespace {

struct BitOps {
  static uint64_t PrefixXor(uint64_t bits) {
    const __m128i product =
        _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<int64_t>(bits)), _mm_set1_epi8(-1), 0);
    return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
  }
  static uint64_t Deposit(uint64_t bits, uint64_t mask) { return _pdep_u64(bits, mask); }
  static size_t Popcount(uint64_t bits) { return static_cast<size_t>(_mm_popcnt_u64(bits)); }
};

}  // namespace
}  // namespace platform
