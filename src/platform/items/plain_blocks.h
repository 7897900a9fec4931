// The bit-parallel proof of plain records, 64 bytes at a time: every byte becomes a bit in a few
// masks (quotes, commas, CR, LF, digits, minus), and the rules of a plain record are checked on
// whole masks at once. Included by the units that build it for each way of classifying bytes;
// it uses only compiler built-ins, so that a unit built for wider instructions shares nothing
// with the others.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr size_t kBlockBytes = 64;
// Shapes of up to this many items are proved by blocks; longer ones record by record.
inline constexpr size_t kMaxBlockItems = 16;

// What the block proof needs to know of a record shape of `items` items.
struct ShapeTables {
  size_t items = 0;
  // Bit j of kinds[p]: item (p + j) mod items is a text; of starts[p]: (p + j) mod items is 0.
  uint64_t kinds[kMaxBlockItems] = {};
  uint64_t starts[kMaxBlockItems] = {};
  // (p + count) mod items.
  uint8_t next[kMaxBlockItems][kBlockBytes + 1] = {};
};

// The bytes of one block as masks: bit i stands for byte i.
struct ByteClasses {
  uint64_t quotes, commas, carriage_returns, line_feeds;
  uint64_t numbers;      // digits and minus signs
  uint64_t high_digits;  // 3 to 9: the first byte of a five-byte integer that may not fit
};

// The classes of the byte before each byte of a block, as Ops that read them from the bytes
// themselves (one load a byte earlier) give them: cheaper where a vector compare yields a mask
// in one step than shifting masks over from the block before.
struct ClassesBefore {
  uint64_t ncl;  // digits, minus signs, commas, line feeds
  uint64_t cl;   // commas and line feeds
  uint64_t nq;   // digits, minus signs, quotes
  uint64_t crs;
  uint64_t lfs;
  uint64_t numbers;  // digits and minus signs
};

template <class Ops>
concept ClassifiesBefore = requires(const char* block, ClassesBefore& before) {
  Ops::ClassifyBefore(block, before);
};

struct BlockProof {
  size_t end;        // where the last proved record ends; the beginning when there is none
  uint64_t records;  // how many were proved
  size_t stopped;    // the first block not proved, or the end of the blocks looked at
};

// Proves the records from `begin` (where a record begins) block by block, over the blocks of
// `bytes` (`bytes` + 64 k) that end before `limit`; it stops at the first block where a rule
// fails. A record counts when it ends inside the proved blocks and its next byte lies in them
// too. `Ops` supplies Classify(block, classes), PrefixXor, Deposit (of bits onto a mask, as
// PDEP) and Popcount, and may supply ClassifyBefore(block, before), which reads block[-1]: it
// is used from the second block on, whose byte before lies in the first.
// With kOneLine, a line feed inside a text fails the proof too, so that every record proved is
// one line; without, such a record is plain, and the proof costs a little less.
template <class Ops, bool kOneLine>
class BlockProver {
 public:
  BlockProver(const ShapeTables& shape, size_t begin) : shape_(shape), proof_{begin, 0, begin} {}

  BlockProof Prove(const char* bytes, size_t begin, size_t limit) {
    size_t block = begin / kBlockBytes * kBlockBytes;
    if (block + kBlockBytes <= limit) {
      // In the first block the bytes before `begin` do not count, and `begin` follows a line
      // end.
      if (!Step<true>(bytes + block, block, ~uint64_t{0} << (begin - block),
                      uint64_t{1} << (begin - block))) {
        return Proof();
      }
      for (block += kBlockBytes; block + kBlockBytes <= limit; block += kBlockBytes) {
        if (!Step<false>(bytes + block, block, ~uint64_t{0}, 0)) {
          return Proof();
        }
      }
    }
    proof_.stopped = block;
    return Proof();
  }

 private:
  // The record starts seen, the one at `begin` among them, less that one; the last record
  // counted ends where the last of them begins.
  BlockProof Proof() const {
    BlockProof proof = proof_;
    if (record_starts_ > 1) {
      proof.records = record_starts_ - 1;
      proof.end = last_starts_block_ + 63 - static_cast<size_t>(__builtin_clzll(last_starts_));
    }
    return proof;
  }

  // Proves one block; false, with the proof stopped there, when a rule fails in it.
  template <bool kFirst>
  [[gnu::always_inline]] bool Step(const char* bytes, size_t block, uint64_t valid,
                                   uint64_t start) {
    ByteClasses classes;
    Ops::Classify(bytes, classes);
    const uint64_t quotes = classes.quotes & valid;
    const uint64_t commas = classes.commas & valid;
    const uint64_t crs = classes.carriage_returns & valid;
    const uint64_t lfs = classes.line_feeds & valid;
    const uint64_t numbers = classes.numbers & valid;
    const uint64_t high = classes.high_digits & valid;

    // Inside a text: from an opening quote up to the closing one, that quote left out.
    const uint64_t text = Ops::PrefixXor(quotes) ^ in_text_;
    const uint64_t opening = quotes & text;
    const uint64_t outside = ~(text | quotes);

    // Each byte outside a text must be allowed after the byte before it. That byte is outside
    // too, or a closing quote, never inside a text, so the masks need not leave texts out. Any
    // other byte outside a text is never allowed before the next of these, and an opening quote
    // that follows no separator is no item start, which the shape's rule below finds.
    const uint64_t cl = commas | lfs;
    const uint64_t ncl = numbers | cl;
    const uint64_t nq = numbers | quotes;
    const uint64_t outside_numbers = numbers & outside;
    uint64_t after_ncl, after_cl, after_nq, after_cr, after_lf, after_number;
    if constexpr (!kFirst && ClassifiesBefore<Ops>) {
      ClassesBefore before;
      Ops::ClassifyBefore(bytes, before);
      after_ncl = before.ncl;
      after_cl = before.cl;
      after_nq = before.nq;
      after_cr = before.crs;
      after_lf = before.lfs;
      after_number = before.numbers;
    } else {
      after_ncl = ncl << 1 | last_.ncl >> 63 | start;
      after_cl = cl << 1 | last_.cl >> 63 | start;
      after_nq = nq << 1 | last_.nq >> 63;
      after_cr = crs << 1 | last_.crs >> 63;
      after_lf = lfs << 1 | last_.lfs >> 63 | start;
      after_number = outside_numbers << 1 | last_.numbers >> 63;
    }
    uint64_t wrong =
        ((numbers & ~after_ncl) | ((commas | crs) & ~after_nq) | (lfs & ~after_cr)) & outside;
    if constexpr (kOneLine) {
      wrong |= lfs & text;
    }

    // An integer has at most five bytes, and five only when the first is not a digit 3 to 9.
    // The byte before a byte outside a text is outside too, or a closing quote: no number.
    const uint64_t pairs = outside_numbers & after_number;
    const uint64_t quads = pairs & (pairs << 2 | last_.pairs >> 62);
    const uint64_t fives = quads & (quads << 1 | last_.quads >> 63);
    const uint64_t sixes = quads & (quads << 2 | last_.quads >> 62);
    wrong |= sixes | (fives & (high << 4 | last_.high >> 60));

    // The items of each record follow the shape: counted from a record's first item start, the
    // n-th begins a text exactly where the shape has one, and a record begins every
    // shape.items item starts.
    const uint64_t item_starts = after_cl & (outside | opening);
    wrong |= Ops::Deposit(shape_.kinds[phase_], item_starts) ^ opening;
    // A record starts where the shape starts one, and that is where a line ends: so a record
    // counts where the next one starts, in the same block or in a later one that is proved.
    const uint64_t record_starts = Ops::Deposit(shape_.starts[phase_], item_starts);
    wrong |= record_starts ^ (after_lf & item_starts);

    // A text of up to 32767 bytes spans at most 511 blocks without a quote. The texts of a list
    // are short, so a block without a quote is rare and this branch all but always foreseen;
    // counted without one, every block paid for it (a fifth of the proof).
    if (quotes == 0) [[unlikely]] {
      quote_free_blocks_ = (quote_free_blocks_ + 1) & in_text_;
      wrong |= uint64_t{quote_free_blocks_ > 500};
    } else {
      quote_free_blocks_ = 0;
    }
    if (wrong != 0) {
      proof_.stopped = block;
      return false;
    }
    phase_ = shape_.next[phase_][Ops::Popcount(item_starts)];
    record_starts_ += Ops::Popcount(record_starts);
    if (record_starts != 0) {
      last_starts_ = record_starts;
      last_starts_block_ = block;
    }

    in_text_ = static_cast<uint64_t>(static_cast<int64_t>(text) >> 63);
    if constexpr (!ClassifiesBefore<Ops>) {
      last_.ncl = ncl;
      last_.cl = cl;
      last_.nq = nq;
      last_.crs = crs;
      last_.lfs = lfs;
    }
    last_.numbers = outside_numbers;
    last_.pairs = pairs;
    last_.quads = quads;
    last_.high = high;
    return true;
  }

  const ShapeTables& shape_;
  BlockProof proof_;
  // What the block before left: all ones when it ended inside a text; masks whose last bytes
  // the rules of the next block look back at.
  uint64_t in_text_ = 0;
  struct {
    uint64_t ncl, cl, nq, crs, lfs, numbers, pairs, quads, high;
  } last_ = {};
  size_t phase_ = 0;  // the item of its record that the next item start begins
  uint64_t quote_free_blocks_ = 0;
  // The record starts in the blocks proved, the first at `begin`; the last block with any, and
  // those in it.
  uint64_t record_starts_ = 0;
  uint64_t last_starts_ = 0;
  size_t last_starts_block_ = 0;
};

template <class Ops>
BlockProof ProveBlocks(const char* bytes, size_t begin, size_t limit, const ShapeTables& shape,
                       bool one_line) {
  return one_line ? BlockProver<Ops, true>(shape, begin).Prove(bytes, begin, limit)
                  : BlockProver<Ops, false>(shape, begin).Prove(bytes, begin, limit);
}

// The proof through the vector instructions of x86-64 machines from about 2013 on (AVX2, BMI2,
// CLMUL, POPCNT), built in a unit of its own; false when this build left it out.
bool Avx2BlocksBuilt();
BlockProof ProveBlocksAvx2(const char* bytes, size_t begin, size_t limit, const ShapeTables& shape,
                           bool one_line);

// The same through AVX-512 (F and BW) for the classes, in a unit of its own as well.
bool Avx512BlocksBuilt();
BlockProof ProveBlocksAvx512(const char* bytes, size_t begin, size_t limit,
                             const ShapeTables& shape, bool one_line);

}  // namespace platform
