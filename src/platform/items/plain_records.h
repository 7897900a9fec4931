// The item reader's fast path for long lists: it proves records plain, many at a time, so that
// they can be passed over without building their values. A plain record is nearly what this
// program writes: each integer one to five digits and minus signs, five only when the first is
// not a digit 3 to 9, so that its value always fits; each text in double quotes, without a quote
// inside and at most 32767 bytes long; the items separated by commas, the record ended by CR LF.
// Read by the exact rules, such a record gives its values without an error and ends where the
// next record begins. A record that is not plain is left to the exact rules, and so is
// everything after it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

enum class ItemKind : uint8_t {
  kInteger,
  kString,
};

// The kinds of a record's items, in order.
using RecordShape = std::span<const ItemKind>;

// The ways of proving records: a block of 64 bytes at a time through x86-64 vector instructions
// (AVX-512 or AVX2, each with BMI2 and CLMUL, or SSE2 alone), or through 64-bit words on any
// machine.
enum class PlainPath {
  kPortable,
  kSse2,
  kAvx2,
  kAvx512,
};

// Every path, the portable one first.
inline constexpr std::array<PlainPath, 4> kPlainPaths = {PlainPath::kPortable, PlainPath::kSse2,
                                                         PlainPath::kAvx2, PlainPath::kAvx512};

// True when this build and this machine run `path`.
bool PlainPathAvailable(PlainPath path);
// The fastest path that this machine runs, found out once.
PlainPath FastestPlainPath();

struct ShapeTables;

class PlainRecords {
 public:
  explicit PlainRecords(PlainPath path = FastestPlainPath());
  ~PlainRecords();

  struct Passed {
    size_t end;          // where the last plain record ends: `begin` when there is none
    uint64_t records;    // how many there are
    uint64_t by_blocks;  // how many of them were proved a block at a time
  };
  // The plain records of `shape` that lie one after another from `begin`, where a record begins,
  // in `bytes` of `length`, which hold no byte 26. Only records with at least one byte after
  // them count, so that the end-of-file test after each of them would read a byte and be false.
  // Fastest when `bytes` lies on 64 bytes. With `one_line`, a record with a line feed inside a
  // text is not plain either, so that each record passed is one line, ended by its CR LF: a
  // reading that counts lines passes them without looking at their bytes.
  Passed Skip(const char* bytes, size_t begin, size_t length, RecordShape shape,
              bool one_line = false);

 private:
  void Learn(RecordShape shape);

  PlainPath path_;
  std::vector<ItemKind> shape_;  // the shape that tables_ describe
  std::unique_ptr<ShapeTables> tables_;
};

}  // namespace platform
