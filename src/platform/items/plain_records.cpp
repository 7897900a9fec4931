#include "platform/items/plain_records.h"

#include <algorithm>
#include <cstring>

#include "platform/cpu_features.h"
#include "platform/items/item_reader.h"
#include "platform/items/number_text.h"
#include "platform/items/plain_blocks.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// Operations of the block proof on 64-bit words, for any machine.
struct PortableOps {
  static constexpr uint64_t kEveryByte = 0x0101010101010101;
  static constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  static constexpr uint64_t kHigh = 0x8080808080808080;

  // The high bit of every byte of `word` that is zero. Exact: no byte's sum carries into the
  // next, as its high bit is cleared first.
  static uint64_t ZeroBytes(uint64_t word) { return ~(((word & kLow7) + kLow7) | word) & kHigh; }
  // The high bits of the eight bytes gathered into the low eight bits, byte 0 lowest; each
  // product bit lands on a place of its own, so nothing carries.
  static uint64_t Gather(uint64_t high_bits) {
    return ((high_bits >> 7) * 0x0102040810204080) >> 56;
  }
  static uint64_t Equal(uint64_t word, char value) {
    return Gather(ZeroBytes(word ^ (kEveryByte * static_cast<unsigned char>(value))));
  }

  static void Classify(const char* block, ByteClasses& classes) {
    classes = {};
    for (size_t part = 0; part < kBlockBytes / 8; ++part) {
      const uint64_t word = LoadWord(block + part * 8);
      const size_t shift = part * 8;
      classes.quotes |= Equal(word, '"') << shift;
      classes.commas |= Equal(word, ',') << shift;
      classes.carriage_returns |= Equal(word, '\r') << shift;
      classes.line_feeds |= Equal(word, '\n') << shift;
      // Digits become 0..9; a high bit marks values above 9, then values of 3 and up.
      const uint64_t values = word ^ (kEveryByte * '0');
      const uint64_t digits = ~((((values & kLow7) + kEveryByte * 0x76) | values)) & kHigh;
      const uint64_t three_up = ((values & kLow7) + kEveryByte * 0x7D) & kHigh;
      classes.numbers |= (Gather(digits) | Equal(word, '-')) << shift;
      classes.high_digits |= Gather(digits & three_up) << shift;
    }
  }
  static uint64_t PrefixXor(uint64_t bits) {
    for (unsigned shift = 1; shift < 64; shift *= 2) {
      bits ^= bits << shift;
    }
    return bits;
  }
  static uint64_t Deposit(uint64_t bits, uint64_t mask) {
    uint64_t deposited = 0;
    for (; mask != 0; bits >>= 1, mask &= mask - 1) {
      deposited |= (bits & 1) != 0 ? mask & (~mask + 1) : 0;
    }
    return deposited;
  }
  static size_t Popcount(uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555;
    bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<size_t>((bits * kEveryByte) >> 56);
  }
};

#if defined(__x86_64__)
// SSE2, which every x86-64 machine has, for the classes; the rest as on any machine.
struct Sse2Ops : PortableOps {
  static uint64_t Equal(const __m128i (&parts)[4], char value) {
    const __m128i wanted = _mm_set1_epi8(value);
    uint64_t bits = 0;
    for (size_t part = 0; part < 4; ++part) {
      const auto part_bits =
          static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(parts[part], wanted)));
      bits |= static_cast<uint64_t>(part_bits) << (part * 16);
    }
    return bits;
  }
  static uint64_t Above(const __m128i (&parts)[4], char floor) {
    // Shifted by 0x46, '0'..'9' are the only bytes on 0x76..0x7F, the top of the signed range.
    uint64_t bits = 0;
    for (size_t part = 0; part < 4; ++part) {
      const __m128i shifted = _mm_add_epi8(parts[part], _mm_set1_epi8(0x46));
      const auto part_bits =
          static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(shifted, _mm_set1_epi8(floor))));
      bits |= static_cast<uint64_t>(part_bits) << (part * 16);
    }
    return bits;
  }
  static void Classify(const char* block, ByteClasses& classes) {
    __m128i parts[4];
    for (size_t part = 0; part < 4; ++part) {
      parts[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + part * 16));
    }
    classes.quotes = Equal(parts, '"');
    classes.commas = Equal(parts, ',');
    classes.carriage_returns = Equal(parts, '\r');
    classes.line_feeds = Equal(parts, '\n');
    classes.numbers = Above(parts, 0x75) | Equal(parts, '-');
    classes.high_digits = Above(parts, 0x78);
  }
};
#endif

BlockProof Prove(PlainPath path, const char* bytes, size_t begin, size_t limit,
                 const ShapeTables& tables, bool one_line) {
  switch (path) {
    case PlainPath::kAvx512:
      return ProveBlocksAvx512(bytes, begin, limit, tables, one_line);
    case PlainPath::kAvx2:
      return ProveBlocksAvx2(bytes, begin, limit, tables, one_line);
#if defined(__x86_64__)
    case PlainPath::kSse2:
      return ProveBlocks<Sse2Ops>(bytes, begin, limit, tables, one_line);
#endif
    default:
      return ProveBlocks<PortableOps>(bytes, begin, limit, tables, one_line);
  }
}

bool IsNumberByte(char byte) {
  return (byte >= '0' && byte <= '9') || byte == '-';
}

// The proof of one record at a time, as the exact reading would go: where the plain record that
// begins at `begin` ends, with a byte after it before `length`; 0 when there is none.
size_t PlainRecordEnd(const char* bytes, size_t begin, size_t length, RecordShape shape,
                      bool one_line) {
  size_t at = begin;
  for (size_t item = 0; item < shape.size(); ++item) {
    if (at >= length) {
      return 0;
    }
    if (shape[item] == ItemKind::kInteger) {
      size_t count = 0;
      while (count < 6 && at + count < length && IsNumberByte(bytes[at + count])) {
        ++count;
      }
      if (count == 0 || count > 5 || (count == 5 && bytes[at] > '2')) {
        return 0;
      }
      at += count;
    } else {
      if (bytes[at] != '"') {
        return 0;
      }
      const char* text = bytes + at + 1;
      const auto* quote = static_cast<const char*>(std::memchr(text, '"', length - at - 1));
      if (quote == nullptr || static_cast<size_t>(quote - text) > ItemReader::kMaxTextLength ||
          (one_line && std::memchr(text, '\n', static_cast<size_t>(quote - text)) != nullptr)) {
        return 0;
      }
      at = static_cast<size_t>(quote - bytes) + 1;
    }
    if (item + 1 < shape.size()) {
      if (at >= length || bytes[at] != ',') {
        return 0;
      }
      ++at;
    }
  }
  const bool line_end = at + 2 < length && bytes[at] == '\r' && bytes[at + 1] == '\n';
  return line_end ? at + 2 : 0;
}

#if defined(__x86_64__)
// What the word operations of both wide paths need (plain_blocks_bit_ops.h).
bool CpuHasBitOps() {
  return CpuHas(CpuFeature::kBmi2) && CpuHas(CpuFeature::kPclmul) && CpuHas(CpuFeature::kPopcnt);
}
#endif

}  // namespace

bool PlainPathAvailable(PlainPath path) {
  switch (path) {
    case PlainPath::kPortable:
      return true;
#if defined(__x86_64__)
    case PlainPath::kSse2:
      return true;  // every x86-64 machine has it
    case PlainPath::kAvx2:
      return Avx2BlocksBuilt() && CpuHas(CpuFeature::kAvx2) && CpuHasBitOps();
    case PlainPath::kAvx512:
      return Avx512BlocksBuilt() && CpuHas(CpuFeature::kAvx512f) && CpuHas(CpuFeature::kAvx512bw) &&
             CpuHasBitOps();
#else
    case PlainPath::kSse2:
    case PlainPath::kAvx2:
    case PlainPath::kAvx512:
      return false;
#endif
  }
  return false;
}

PlainPath FastestPlainPath() {
  static const PlainPath fastest = [] {
#if defined(__x86_64__)
    // Where PDEP runs in microcode the block takes longer than through SSE2.
    if (!CpuDepositsSlowly()) {
      for (const PlainPath path : {PlainPath::kAvx512, PlainPath::kAvx2}) {
        if (PlainPathAvailable(path)) {
          return path;
        }
      }
    }
    return PlainPath::kSse2;
#else
    return PlainPath::kPortable;
#endif
  }();
  return fastest;
}

PlainRecords::PlainRecords(PlainPath path) : path_(path) {}
PlainRecords::~PlainRecords() = default;

void PlainRecords::Learn(RecordShape shape) {
  if (tables_ != nullptr && std::equal(shape.begin(), shape.end(), shape_.begin(), shape_.end())) {
    return;
  }
  shape_.assign(shape.begin(), shape.end());
  tables_ = std::make_unique<ShapeTables>();
  const size_t items = shape.size();
  tables_->items = items;
  for (size_t phase = 0; phase < items; ++phase) {
    for (size_t item = 0; item < 64; ++item) {
      const size_t index = (phase + item) % items;
      tables_->kinds[phase] |= uint64_t{shape[index] == ItemKind::kString} << item;
      tables_->starts[phase] |= uint64_t{index == 0} << item;
    }
    for (size_t count = 0; count <= kBlockBytes; ++count) {
      tables_->next[phase][count] = static_cast<uint8_t>((phase + count) % items);
    }
  }
}

PlainRecords::Passed PlainRecords::Skip(const char* bytes, size_t begin, size_t length,
                                        RecordShape shape, bool one_line) {
  Passed passed{begin, 0, 0};
  if (shape.empty()) {
    return passed;
  }
  const bool by_blocks = shape.size() <= kMaxBlockItems;
  if (by_blocks) {
    Learn(shape);
  }
  for (;;) {
    // Blocks as far as they go, then record by record over the block that stopped them, or over
    // the last bytes that fill no block; then blocks again.
    size_t by_records_until = length;
    if (by_blocks && passed.end + 1 < length) {
      const BlockProof proof = Prove(path_, bytes, passed.end, length - 1, *tables_, one_line);
      passed.end = proof.end;
      passed.records += proof.records;
      passed.by_blocks += proof.records;
      by_records_until = proof.stopped + kBlockBytes;
    }
    do {
      const size_t end = PlainRecordEnd(bytes, passed.end, length, shape, one_line);
      if (end == 0) {
        return passed;
      }
      passed.end = end;
      ++passed.records;
    } while (passed.end < by_records_until);
  }
}

}  // namespace platform
