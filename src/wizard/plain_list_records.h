// The plain records that a reading passes over at once (platform/items/plain_records.h), taken
// straight from their bytes: "list" shows a long list at the speed of reading so, without
// building each record's texts. A plain record here is one line: each integer one to five digits
// and minus signs, each text in quotes without a quote or a line feed inside, commas between,
// CR LF at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/items/item_reader.h"
#include "wizard/list_reading.h"

namespace wizard {

// The most bytes that WritePlainRecordJson writes: every byte of three texts of the longest
// length escaped in six bytes, and the rest.
inline constexpr size_t kPlainRecordJsonMax = 6 * 3 * platform::ItemReader::kMaxTextLength + 256;

// A line number as its decimal digits, counted on a record at a time without a division.
class LineDigits {
 public:
  explicit LineDigits(uint64_t line);
  void Next() {
    size_t at = size_;
    while (at > 0 && digits_[at - 1] == '9') {
      digits_[--at] = '0';
    }
    if (at > 0) {
      ++digits_[at - 1];
      return;
    }
    std::memmove(digits_ + 1, digits_, size_);
    digits_[0] = '1';
    ++size_;
  }
  // The digits, with spare bytes after them, so that a fixed number of bytes can be copied.
  const char* Data() const { return digits_; }
  size_t Size() const { return size_; }
  static constexpr size_t kCopied = 24;

 private:
  char digits_[kCopied] = {};
  size_t size_ = 0;
};

// The plain record at `record`, whose bytes may be read a little past their end (as those that
// PlainRecordsSeen gets), written at `out` as AppendRecordJson writes it on `line`, with a line
// feed after it; `out` has room for kPlainRecordJsonMax bytes and is moved past them. Returns the
// end of the record's bytes.
const char* WritePlainRecordJson(const char* record, const LineDigits& line, char*& out);

// The same record as the exact reading gives it. Returns the end of its bytes.
const char* ReadPlainRecord(const char* record, ListRecord& into);

}  // namespace wizard
