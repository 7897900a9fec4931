#include "platform/items/number_text.h"

namespace platform {

void NumberText::Feed(unsigned char byte) {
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

bool NumberText::Result(int16_t& value) const {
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

int NumberText::RadixDigit(unsigned char byte) const {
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

void NumberText::StartExponentOrStop(unsigned char byte) {
  const bool exponent = byte == 'E' || byte == 'e' || byte == 'D' || byte == 'd';
  state_ = exponent ? State::kExponentStart : State::kDone;
}

void NumberText::AddDigit(unsigned char byte, bool before_point) {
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

}  // namespace platform
