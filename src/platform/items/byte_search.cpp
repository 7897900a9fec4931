#include "platform/items/byte_search.h"

#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// Bytes that every record holds many of: poor for telling places apart.
bool Common(char byte) {
  return byte == '"' || byte == ',' || byte == '\\' || byte == ':' || byte == '.' || byte == ' ' ||
         (byte >= '0' && byte <= '9');
}

}  // namespace

uint64_t CountLineFeeds(const char* begin, const char* end) {
  uint64_t count = 0;
#if defined(__x86_64__)
  const __m128i line_feed = _mm_set1_epi8('\n');
  // Each byte lane counts up to 255 line feeds (a compare gives -1 for each), then the lanes are
  // summed and start again.
  while (end - begin >= 16) {
    __m128i lanes = _mm_setzero_si128();
    for (int round = 0; round < 255 && end - begin >= 16; ++round, begin += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, line_feed));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; begin < end; ++begin) {
    count += *begin == '\n' ? 1 : 0;
  }
  return count;
}

BytesFinder::BytesFinder(std::string_view bytes) : bytes_(bytes) {
  bool found_first = false;
  for (size_t i = 0; i < bytes_.size(); ++i) {
    if (!Common(bytes_[i])) {
      second_ = i;
      if (!found_first) {
        first_ = i;
        found_first = true;
      }
    }
  }
  if (!found_first && !bytes_.empty()) {
    second_ = bytes_.size() - 1;
  }
}

const char* BytesFinder::Find(const char* begin, const char* end) const {
  const size_t length = bytes_.size();
  if (length == 0 || static_cast<size_t>(end - begin) < length) {
    return nullptr;
  }
  // The last place where the bytes could begin.
  const char* const last = end - length;
  const char* place = begin;
#if defined(__x86_64__)
  const __m128i first = _mm_set1_epi8(bytes_[first_]);
  const __m128i second = _mm_set1_epi8(bytes_[second_]);
  for (; last - place >= 16; place += 16) {
    const __m128i at_first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(place + first_));
    const __m128i at_second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(place + second_));
    auto both = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(at_first, first), _mm_cmpeq_epi8(at_second, second))));
    for (; both != 0; both &= both - 1) {
      const char* candidate = place + __builtin_ctz(both);
      if (std::memcmp(candidate, bytes_.data(), length) == 0) {
        return candidate;
      }
    }
  }
#endif
  for (; place <= last; ++place) {
    if (place[first_] == bytes_[first_] && std::memcmp(place, bytes_.data(), length) == 0) {
      return place;
    }
  }
  return nullptr;
}

}  // namespace platform
