#include "platform/items/item_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/error_numbers.h"
#include "platform/items/byte_search.h"
#include "platform/items/number_text.h"

namespace platform {
namespace {

constexpr char kEndMark = 26;
constexpr int kBlank = ' ';

bool IsLineEnd(int byte) {
  return byte == '\r' || byte == '\n';
}

// The fast path reads the buffer in blocks of 64 bytes, fastest where they lie on 64 bytes.
constexpr size_t kAlignment = 64;

char* Aligned(char* storage) {
  const size_t past = reinterpret_cast<uintptr_t>(storage) % kAlignment;
  return storage + (past == 0 ? 0 : kAlignment - past);
}

}  // namespace

ItemReader::ItemReader(ByteSource& source, size_t buffer_size)
    : source_(source),
      capacity_(buffer_size > 0 ? buffer_size : 1),
      storage_(std::make_unique<char[]>(kAlignment + capacity_ + kReadSlack)),
      buffer_(Aligned(storage_.get())) {}

bool ItemReader::Refill() {
  if (source_done_) {
    return false;
  }
  if (track_lines_) {
    CountLinesTo(length_);
    counted_ = 0;
  }
  kept_known_ = false;
  if (length_ > 0) {
    last_byte_ = static_cast<unsigned char>(buffer_[length_ - 1]);
  }
  consumed_before_buffer_ += length_;
  position_ = 0;
  length_ = std::min(source_.Fill(buffer_, capacity_), capacity_);
  const void* mark = std::memchr(buffer_, kEndMark, length_);
  if (mark != nullptr) {
    length_ = static_cast<size_t>(static_cast<const char*>(mark) - buffer_);
    source_done_ = true;
  }
  source_done_ = source_done_ || length_ == 0;
  return length_ > 0;
}

ItemReader::Place ItemReader::NextPlace() {
  if (track_lines_) {
    CountLinesTo(position_);
  }
  return {Consumed(), lines_ + 1, Consumed() - line_start_ + 1};
}

void ItemReader::CountLinesTo(size_t position) {
  if (position <= counted_) {
    return;
  }
  const char* const begin = buffer_ + counted_;
  const size_t span = position - counted_;
  const auto* last = static_cast<const char*>(memrchr(begin, '\n', span));
  if (last != nullptr) {
    lines_ += CountLineFeeds(begin, last + 1);
    line_start_ = consumed_before_buffer_ + static_cast<uint64_t>(last + 1 - buffer_);
  }
  counted_ = position;
}

void ItemReader::KeepRecordsHolding(std::string_view bytes) {
  kept_ = BytesFinder(bytes);
  kept_known_ = false;
}

size_t ItemReader::NextKeptAt(size_t position) {
  if (kept_.Empty()) {
    return length_;
  }
  // Nothing was found between kept_from_ and kept_at_: a place between them needs no new search.
  if (!kept_known_ || position < kept_from_ || position > kept_at_) {
    const char* found = kept_.Find(buffer_ + position, buffer_ + length_);
    kept_at_ = found != nullptr ? static_cast<size_t>(found - buffer_) : length_;
    kept_from_ = position;
    kept_known_ = true;
  }
  return kept_at_;
}

bool ItemReader::AtEnd() {
  return Peek() == kEnd;
}

uint64_t ItemReader::SkipPlainRecords(RecordShape shape, std::string_view* passed_bytes) {
  if (passed_bytes != nullptr) {
    *passed_bytes = {};
  }
  if (position_ == length_ && !Refill()) {
    return 0;
  }
  if (plain_ == nullptr) {
    plain_ = std::make_unique<PlainRecords>();
  }
  // A record that holds the kept bytes ends after their first byte: records that end before it
  // are all that may be passed.
  const PlainRecords::Passed passed =
      plain_->Skip(buffer_, position_, NextKeptAt(position_), shape, track_lines_);
  if (track_lines_ && passed.records > 0) {
    // Each plain record is one line, ended by the line feed of its CR LF: nothing to count.
    CountLinesTo(position_);
    lines_ += passed.records;
    line_start_ = consumed_before_buffer_ + passed.end;
    counted_ = passed.end;
  }
  if (passed_bytes != nullptr) {
    *passed_bytes = std::string_view(buffer_ + position_, passed.end - position_);
  }
  position_ = passed.end;
  return passed.records;
}

// Consumes the carriage return or line feed that ends a line, and the line feed after a
// carriage return.
void ItemReader::EndLine() {
  const int byte = Peek();
  if (byte == '\n') {
    Skip();
  } else if (byte == '\r') {
    Skip();
    if (Peek() == '\n') {
      Skip();
    }
  }
}

// After a closing quote or a blank that ends a number: blanks, then one comma or line end.
void ItemReader::SkipBlanksAndSeparator() {
  SkipBlanks();
  if (Peek() == ',') {
    Skip();
  } else {
    EndLine();
  }
}

// Takes the separator after an item that ends at `next`, a comma or a line end, when it lies in
// the buffer; the full rule otherwise.
inline void ItemReader::EndItemAt(const char* next) {
  const char* const end = buffer_ + length_;
  if (end - next >= 2) {
    if (*next == ',' || *next == '\n') {
      position_ = static_cast<size_t>(next + 1 - buffer_);
      return;
    }
    if (*next == '\r') {
      position_ = static_cast<size_t>(next + (next[1] == '\n' ? 2 : 1) - buffer_);
      return;
    }
  }
  position_ = static_cast<size_t>(next - buffer_);
  SkipBlanksAndSeparator();
}

void ItemReader::ReadInteger(int16_t& value) {
  StartItem();
  // The integers that this program writes, taken straight from the buffer: an optional minus, up
  // to five digits and a comma or line end. Anything else is left to the full reading.
  constexpr size_t kWordWindow = 9;  // a minus and eight bytes
  if (length_ - position_ >= kWordWindow) {
    const char* next = buffer_ + position_;
    const bool negative = *next == '-';
    next += negative ? 1 : 0;
    const size_t digits = LeadingDigits(next);
    if (digits >= 1 && digits <= 5) {
      const uint32_t magnitude = DigitsValue(next, digits);
      const char separator = next[digits];
      if (magnitude <= (negative ? 32768u : 32767u) &&
          (separator == ',' || separator == '\r' || separator == '\n')) {
        const auto signed_magnitude = static_cast<int32_t>(magnitude);
        value = static_cast<int16_t>(negative ? -signed_magnitude : signed_magnitude);
        EndItemAt(next + digits);
        return;
      }
    }
  }
  ReadNumberText(value);
}

void ItemReader::ReadNumberText(int16_t& value) {
  NumberText number;
  for (;;) {
    const int byte = Peek();
    if (byte == kEnd) {
      break;
    }
    if (byte == ',') {
      Skip();
      break;
    }
    if (IsLineEnd(byte)) {
      EndLine();
      break;
    }
    if (byte == kBlank) {
      // A blank ends the number; the blanks after it and then one separator go with it.
      SkipBlanksAndSeparator();
      break;
    }
    number.Feed(static_cast<unsigned char>(byte));
    Skip();
  }
  if (!number.Result(value)) {
    source_.Fail(kOverflow);
  }
}

void ItemReader::ReadString(std::string& value) {
  StartItem();
  value.clear();
  if (buffer_[position_] != '"') {
    ReadBareText(value);
    return;
  }
  Skip();
  // A quoted text that lies whole in the buffer, as nearly every one does, is taken in one piece.
  const char* const text = buffer_ + position_;
  const size_t available = length_ - position_;
  const auto* quote = static_cast<const char*>(std::memchr(text, '"', available));
  if (quote != nullptr && static_cast<size_t>(quote - text) <= kMaxTextLength) {
    value.assign(text, quote);
    EndItemAt(quote + 1);
    return;
  }
  ReadQuotedText(value);
}

// Everything up to the closing quote is the text, commas and line ends included; the stream's
// end also ends it. Lists hold long quoted paths, so the bytes are taken a span at a time.
void ItemReader::ReadQuotedText(std::string& value) {
  for (;;) {
    if (position_ == length_ && !Refill()) {
      return;
    }
    const char* begin = buffer_ + position_;
    const size_t available = length_ - position_;
    const auto* quote = static_cast<const char*>(std::memchr(begin, '"', available));
    const size_t span = quote != nullptr ? static_cast<size_t>(quote - begin) : available;
    if (value.size() + span > kMaxTextLength) {
      source_.Fail(kOutOfStringSpace);
    }
    value.append(begin, span);
    position_ += span;
    if (quote != nullptr) {
      EndItemAt(quote + 1);
      return;
    }
  }
}

// Up to the next comma or line end, without the blanks around it; bytes 0 are dropped. Blanks
// are only counted until a later byte shows that they lie inside the text.
void ItemReader::ReadBareText(std::string& value) {
  size_t pending_blanks = 0;
  for (;;) {
    const int byte = Peek();
    if (byte == kEnd) {
      return;
    }
    if (byte == ',') {
      Skip();
      return;
    }
    if (IsLineEnd(byte)) {
      EndLine();
      return;
    }
    Skip();
    if (byte == 0) {
      continue;
    }
    if (byte == kBlank) {
      if (!value.empty()) {
        ++pending_blanks;
      }
      continue;
    }
    if (value.size() + pending_blanks + 1 > kMaxTextLength) {
      source_.Fail(kOutOfStringSpace);
    }
    value.append(pending_blanks, ' ');
    pending_blanks = 0;
    value.push_back(static_cast<char>(byte));
  }
}

}  // namespace platform
