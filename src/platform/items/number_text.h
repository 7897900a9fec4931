// The numbers of integer items: the full reading of a number's text, one byte at a time, and the
// word-at-a-time reading of plain decimal digits that the fast paths use.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

// Eight bytes as one word, the first byte lowest.
inline uint64_t LoadWord(const char* bytes) {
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
inline size_t LeadingDigits(const char* bytes) {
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
inline uint32_t DigitsValue(const char* bytes, size_t count) {
  // The digits go to the top of the word, with zeros before them, and pairs, quads and the
  // halves are combined in turn.
  uint64_t word = (LoadWord(bytes) ^ 0x3030303030303030) << (64 - 8 * count);
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FF;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFF;
  word = (word * 10000 + (word >> 32)) & 0xFFFFFFFF;
  return static_cast<uint32_t>(word);
}

// The number at the start of an integer item's text, fed one byte at a time: an optional sign,
// decimal digits, an optional fraction and an exponent written with E or D; or &H hexadecimal or
// &O octal digits, an unsigned value. The first byte that fits none of it ends the number, and
// what follows is ignored; a text without a number is 0. An item may be a megabyte of digits, so
// only what can change an integer result is kept: the first significant digits, whether any
// later digit is not zero, and where the decimal point falls.
class NumberText {
 public:
  void Feed(unsigned char byte);

  // The value rounded to the nearest integer, a half to the even one; false when that lies
  // outside -32768..32767.
  bool Result(int16_t& value) const;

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
  int RadixDigit(unsigned char byte) const;
  void StartExponentOrStop(unsigned char byte);
  void AddDigit(unsigned char byte, bool before_point);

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

}  // namespace platform
