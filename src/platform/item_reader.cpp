#include "platform/item_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/program_end.h"

namespace platform {
namespace {

constexpr char kEndMark = 26;
constexpr int kBlank = ' ';

bool IsLineEnd(int byte) {
  return byte == '\r' || byte == '\n';
}

// Eight bytes as one word, the first byte lowest.
uint64_t LoadWord(const char* bytes) {
  uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return word;
}

// How many of the eight bytes at `bytes` are decimal digits before the first that is not, worked
// out a word at a time: the digits of a long list decide the reading speed, and a loop that
// stops at a data-dependent place mispredicts once per integer.
size_t LeadingDigits(const char* bytes) {
  constexpr uint64_t kZeros = 0x3030303030303030;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  constexpr uint64_t kAbove9 = 0x7676767676767676;  // 127 - 9 in every byte
  constexpr uint64_t kHigh = 0x8080808080808080;
  const uint64_t values = LoadWord(bytes) ^ kZeros;  // a digit's byte becomes 0..9
  // A byte's high bit ends up set when its value is above 9, without a carry into the next byte.
  const uint64_t not_digits = (((values & kLow7) + kAbove9) | values) & kHigh;
  return not_digits == 0 ? 8 : static_cast<size_t>(std::countr_zero(not_digits)) / 8;
}

// The value of the first `count` (1..8) bytes at `bytes`, all decimal digits.
uint32_t DigitsValue(const char* bytes, size_t count) {
  // The digits go to the top of the word, with zeros before them, and pairs, quads and the
  // halves are combined in turn.
  uint64_t word = (LoadWord(bytes) ^ 0x3030303030303030) << (64 - 8 * count);
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FF;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFF;
  word = (word * 10000 + (word >> 32)) & 0xFFFFFFFF;
  return static_cast<uint32_t>(word);
}

// The number at the start of an integer item's text, fed one byte at a time. An item may be a
// megabyte of digits, so only what can change an integer result is kept: the first significant
// digits, whether any later digit is not zero, and where the decimal point falls.
class NumberText {
 public:
  void Feed(unsigned char byte) {
    switch (state_) {
      case State::kStart:
        if (byte == '&') {
          state_ = State::kAmpersand;
          return;
        }
        if (byte == '-' || byte == '+') {
          negative_ = byte == '-';
          state_ = State::kInteger;
          return;
        }
        state_ = State::kInteger;
        [[fallthrough]];
      case State::kInteger:
        if (IsDigit(byte)) {
          AddDigit(byte, true);
        } else if (byte == '.') {
          state_ = State::kFraction;
        } else {
          StartExponentOrStop(byte);
        }
        return;
      case State::kFraction:
        if (IsDigit(byte)) {
          AddDigit(byte, false);
        } else {
          StartExponentOrStop(byte);
        }
        return;
      case State::kExponentStart:
        if (byte == '-' || byte == '+') {
          exponent_negative_ = byte == '-';
          state_ = State::kExponent;
          return;
        }
        state_ = State::kExponent;
        [[fallthrough]];
      case State::kExponent:
        if (!IsDigit(byte)) {
          state_ = State::kDone;
        } else if (exponent_ < kExponentCap) {
          exponent_ = exponent_ * 10 + (byte - '0');
        }
        return;
      case State::kAmpersand:
        if (byte == 'H' || byte == 'h') {
          radix_ = 16;
          state_ = State::kRadixDigits;
        } else if (byte == 'O' || byte == 'o') {
          radix_ = 8;
          state_ = State::kRadixDigits;
        } else {
          state_ = State::kDone;
        }
        return;
      case State::kRadixDigits: {
        const int digit = RadixDigit(byte);
        if (digit < 0) {
          state_ = State::kDone;
        } else if (radix_value_ <= kMaxMagnitude) {
          // Past 32768 the value only has to stay too large.
          radix_value_ =
              radix_value_ * static_cast<uint32_t>(radix_) + static_cast<uint32_t>(digit);
        }
        return;
      }
      case State::kDone:
        return;
    }
  }

  // The value rounded to the nearest integer, a half to the even one; false when that lies
  // outside -32768..32767.
  bool Result(int16_t& value) const {
    uint32_t magnitude = 0;
    if (radix_ != 10) {
      magnitude = radix_value_;
    } else if (kept_ > 0) {
      const int64_t point = point_ + (exponent_negative_ ? -exponent_ : exponent_);
      // value = 0.d1 d2 d3 ... x 10^point, with d1 not zero.
      if (point > kMaxIntegerDigits) {
        return false;
      }
      size_t index = 0;
      for (; static_cast<int64_t>(index) < point; ++index) {
        magnitude = magnitude * 10 + digits_[index];
      }
      if (point >= 0) {
        const int half_digit = index < kept_ ? digits_[index] : 0;
        bool rest_not_zero = tail_not_zero_;
        for (size_t later = index + 1; later < kept_; ++later) {
          rest_not_zero = rest_not_zero || digits_[later] != 0;
        }
        if (half_digit > 5 || (half_digit == 5 && (rest_not_zero || magnitude % 2 == 1))) {
          ++magnitude;
        }
      }
    }
    const uint32_t limit = negative_ ? kMaxMagnitude : kMaxMagnitude - 1;
    if (magnitude > limit) {
      return false;
    }
    const auto signed_magnitude = static_cast<int32_t>(magnitude);
    value = static_cast<int16_t>(negative_ ? -signed_magnitude : signed_magnitude);
    return true;
  }

 private:
  enum class State {
    kStart,
    kInteger,
    kFraction,
    kExponentStart,
    kExponent,
    kAmpersand,
    kRadixDigits,
    kDone,
  };

  // 32768: the largest magnitude that an integer can hold (negative).
  static constexpr uint32_t kMaxMagnitude = 32768;
  // Five integer digits, one more to round with, and a spare.
  static constexpr size_t kKeptDigits = 8;
  static constexpr int64_t kMaxIntegerDigits = 5;
  // Any exponent past this gives zero or an overflow whatever the digits.
  static constexpr int64_t kExponentCap = 1'000'000'000'000;

  static bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

  int RadixDigit(unsigned char byte) const {
    int digit = -1;
    if (IsDigit(byte)) {
      digit = byte - '0';
    } else if (byte >= 'A' && byte <= 'F') {
      digit = byte - 'A' + 10;
    } else if (byte >= 'a' && byte <= 'f') {
      digit = byte - 'a' + 10;
    }
    return digit < radix_ ? digit : -1;
  }

  void StartExponentOrStop(unsigned char byte) {
    const bool exponent = byte == 'E' || byte == 'e' || byte == 'D' || byte == 'd';
    state_ = exponent ? State::kExponentStart : State::kDone;
  }

  void AddDigit(unsigned char byte, bool before_point) {
    const int digit = byte - '0';
    if (kept_ == 0 && digit == 0) {
      // A leading zero: only a zero after the point moves the first digit further right.
      if (!before_point) {
        --point_;
      }
      return;
    }
    if (before_point) {
      ++point_;
    }
    if (kept_ < kKeptDigits) {
      digits_[kept_++] = static_cast<uint8_t>(digit);
    } else if (digit != 0) {
      tail_not_zero_ = true;
    }
  }

  State state_ = State::kStart;
  bool negative_ = false;
  int radix_ = 10;
  uint32_t radix_value_ = 0;
  uint8_t digits_[kKeptDigits] = {};
  size_t kept_ = 0;
  bool tail_not_zero_ = false;
  int64_t point_ = 0;  // the digits are 0.d1 d2 d3 ... times ten to this
  int64_t exponent_ = 0;
  bool exponent_negative_ = false;
};

}  // namespace

ItemReader::ItemReader(ByteSource& source, size_t buffer_size)
    : source_(source),
      buffer_(new char[buffer_size > 0 ? buffer_size : 1]),
      capacity_(buffer_size > 0 ? buffer_size : 1) {}

bool ItemReader::Refill() {
  if (source_done_) {
    return false;
  }
  consumed_before_buffer_ += length_;
  position_ = 0;
  length_ = std::min(source_.Fill(buffer_.get(), capacity_), capacity_);
  const void* mark = std::memchr(buffer_.get(), kEndMark, length_);
  if (mark != nullptr) {
    length_ = static_cast<size_t>(static_cast<const char*>(mark) - buffer_.get());
    source_done_ = true;
  }
  source_done_ = source_done_ || length_ == 0;
  return length_ > 0;
}

bool ItemReader::AtEnd() {
  return Peek() == kEnd;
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
  const char* const end = buffer_.get() + length_;
  if (end - next >= 2) {
    if (*next == ',' || *next == '\n') {
      position_ = static_cast<size_t>(next + 1 - buffer_.get());
      return;
    }
    if (*next == '\r') {
      position_ = static_cast<size_t>(next + (next[1] == '\n' ? 2 : 1) - buffer_.get());
      return;
    }
  }
  position_ = static_cast<size_t>(next - buffer_.get());
  SkipBlanksAndSeparator();
}

void ItemReader::ReadInteger(int16_t& value) {
  StartItem();
  // The integers that this program writes, taken straight from the buffer: an optional minus, up
  // to five digits and a comma or line end. Anything else is left to the full reading.
  constexpr size_t kWordWindow = 9;  // a minus and eight bytes
  if (length_ - position_ >= kWordWindow) {
    const char* next = buffer_.get() + position_;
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
  const char* const text = buffer_.get() + position_;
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
    const char* begin = buffer_.get() + position_;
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
