#include "platform/item_reader.h"

#include <cstring>

#include "platform/program_end.h"

namespace platform {
namespace {

constexpr int kBlank = ' ';

bool IsLineEnd(int byte) { return byte == '\r' || byte == '\n'; }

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
          radix_value_ = radix_value_ * static_cast<uint32_t>(radix_) + static_cast<uint32_t>(digit);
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
    if (kept_ == 0 && !tail_not_zero_ && digit == 0) {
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
  int64_t point_ = 0;  // where the point lies after the first kept digit, in digits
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
  length_ = source_.Fill(buffer_.get(), capacity_);
  if (length_ > capacity_) {
    length_ = capacity_;
  }
  source_done_ = length_ == 0;
  return !source_done_;
}

bool ItemReader::AtEnd() { return Peek() == kEnd; }

void ItemReader::SkipBlanks() {
  while (Peek() == kBlank) {
    Skip();
  }
}

void ItemReader::StartItem() {
  SkipBlanks();
  if (Peek() == kEnd) {
    source_.Fail(kInputPastEndOfFile);
  }
}

// Consumes the carriage return or line feed that ends a line, and the line feed after a
// carriage return.
void ItemReader::EndLine() {
  if (Peek() == '\r') {
    Skip();
    if (Peek() == '\n') {
      Skip();
    }
  } else if (Peek() == '\n') {
    Skip();
  }
}

void ItemReader::ReadInteger(int16_t& value) {
  StartItem();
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
      SkipBlanks();
      if (Peek() == ',') {
        Skip();
      } else {
        EndLine();
      }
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
  if (Peek() == '"') {
    Skip();
    ReadQuotedText(value);
  } else {
    ReadBareText(value);
  }
}

// Everything up to the closing quote is the text, commas and line ends included; the stream's
// end also ends it. Lists hold long quoted paths, so the bytes are taken a span at a time.
void ItemReader::ReadQuotedText(std::string& value) {
  for (;;) {
    if (position_ == length_ && !Refill()) {
      return;
    }
    const char* begin = buffer_.get() + position_;
    size_t span = length_ - position_;
    const auto* quote = static_cast<const char*>(std::memchr(begin, '"', span));
    if (quote != nullptr) {
      span = static_cast<size_t>(quote - begin);
    }
    const auto* mark = static_cast<const char*>(std::memchr(begin, kEndMark, span));
    if (mark != nullptr) {
      span = static_cast<size_t>(mark - begin);
    }
    if (value.size() + span > kMaxTextLength) {
      source_.Fail(kOutOfStringSpace);
    }
    value.append(begin, span);
    position_ += span;
    if (mark != nullptr) {
      return;
    }
    if (quote != nullptr) {
      Skip();
      break;
    }
  }
  SkipBlanks();
  if (Peek() == ',') {
    Skip();
  } else {
    EndLine();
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
