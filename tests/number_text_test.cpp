// The number reading of integer items on its own: texts fed byte by byte, and the word-at-a-time
// digit reading checked against a byte loop.
#include "platform/items/number_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::NumberText;

// The rounded value of `text`, or nothing on an overflow.
std::optional<int16_t> Number(const std::string& text) {
  NumberText number;
  for (const char byte : text) {
    number.Feed(static_cast<unsigned char>(byte));
  }
  int16_t value = 12345;
  if (!number.Result(value)) {
    return std::nullopt;
  }
  return value;
}

TEST(NumberText, ReadsTexts) {
  const std::optional<int16_t> kOverflow;
  const std::string zeros(3000, '0');
  struct NumberCase {
    std::string text;
    std::optional<int16_t> value;
  };
  const std::vector<NumberCase> cases = {
      // Signs and plain digits.
      {"", 0},
      {"7", 7},
      {"-7", -7},
      {"+7", 7},
      {"-0", 0},
      {"00012", 12},
      {"32767", 32767},
      {"-32768", -32768},
      {"32768", kOverflow},
      {"-32769", kOverflow},
      {"99999", kOverflow},
      {"100000", kOverflow},
      // What ends a number, and text without one.
      {"12abc", 12},
      {"1.2.3", 1},
      {"--5", 0},
      {"-", 0},
      {"+-1", 0},
      {"x9", 0},
      {"\"7\"", 0},
      {"5 6", 5},
      // Rounding: a half goes to the even neighbour, anything above a half up.
      {"0.5", 0},
      {"1.5", 2},
      {"2.5", 2},
      {"-2.5", -2},
      {"-3.5", -4},
      {"2.50001", 3},
      {"2.4999", 2},
      {".5", 0},
      {".51", 1},
      {"5.", 5},
      {"32767.4", 32767},
      {"32767.5", kOverflow},
      {"-32768.5", -32768},
      {"-32768.6", kOverflow},
      {"2." + zeros + "5", 2},
      {"2.5" + zeros + "1", 3},
      {"12345.5" + std::string(40, '0') + "1", 12346},
      {"12344.5" + std::string(40, '0'), 12344},
      // Exponents, written with E or D, either case.
      {"1e3", 1000},
      {"1E+4", 10000},
      {"2.5e1", 25},
      {"123e-2", 1},
      {"15e-1", 2},
      {"25e-1", 2},
      {"1d2", 100},
      {"1D-1", 0},
      {"1e", 1},
      {"1e+", 1},
      {".5e1", 5},
      {"0e999999", 0},
      {"1e5", kOverflow},
      {"1e99999999999999999999", kOverflow},
      {"1e-99999999999999999999", 0},
      {zeros + "5", 5},
      {"0." + zeros + "1e3001", 1},
      {"1" + zeros + "e-3000", 1},
      {std::string(100000, '7'), kOverflow},
      // Hexadecimal and octal: unsigned digits, no sign after the ampersand.
      {"&H10", 16},
      {"&hff", 255},
      {"&H7FFF", 32767},
      {"&H8000", kOverflow},
      {"&HFFFF", kOverflow},
      {"&O17", 15},
      {"&o777", 511},
      {"&O77777", 32767},
      {"&O100000", kOverflow},
      {"&H", 0},
      {"&X1", 0},
      {"&HG", 0},
      {"&H1G", 1},
      {"&O8", 0},
      {"&H-1", 0},
      {"&H" + zeros + "1F", 31},
      {"&H" + std::string(3000, 'F'), kOverflow},
  };
  for (const NumberCase& test : cases) {
    EXPECT_EQ(Number(test.text), test.value) << '"' << test.text.substr(0, 40) << '"';
  }
}

// The word-at-a-time digit reading against a byte loop, on random words that mix digits with the
// bytes either side of '0' and '9', every byte value, and bytes with the high bit set.
TEST(NumberText, DigitWordsMatchAByteLoop) {
  std::mt19937 random(14);
  const std::string kAlphabet = std::string("0123456789/:") + '\0' + "\x80\xB0\xB9\xFF,\r\n -";
  for (int trial = 0; trial < 200000; ++trial) {
    char bytes[8];
    for (char& byte : bytes) {
      byte = trial % 4 == 0 ? static_cast<char>(random() & 0xFF)
                            : kAlphabet[random() % kAlphabet.size()];
    }
    size_t digits = 0;
    while (digits < 8 && bytes[digits] >= '0' && bytes[digits] <= '9') {
      ++digits;
    }
    ASSERT_EQ(platform::LeadingDigits(bytes), digits) << std::string(bytes, 8);
    uint32_t value = 0;
    for (size_t count = 1; count <= digits; ++count) {
      value = value * 10 + static_cast<uint32_t>(bytes[count - 1] - '0');
      ASSERT_EQ(platform::DigitsValue(bytes, count), value)
          << std::string(bytes, 8) << " " << count;
    }
  }
}

}  // namespace
