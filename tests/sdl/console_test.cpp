#include "platform/sdl/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_window.h"

namespace platform::sdl {
namespace {

constexpr uint8_t kBackground = 7;  // what lay on the screen before the report

class ConsoleTextTest : public testing::Test {
 protected:
  // The cell's pixels as a console shows a character: pattern bit 7 leftmost, white on black.
  void ExpectCell(int column, int row, uint8_t code) {
    for (int line = 0; line < 8; ++line) {
      const uint8_t bits = code < 128 ? kCharacterPatterns[code * 8 + line] : 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = column * 8 + bit, y = row * 8 + line;
        const uint8_t expected = (bits >> (7 - bit)) & 1 ? 15 : 0;
        ASSERT_EQ(picture[y * kScreenWidth + x], expected)
            << "code " << int(code) << " at pixel (" << x << ", " << y << ")";
      }
    }
  }
  void ExpectUntouched(int column, int row) {
    for (int y = row * 8; y < row * 8 + 8; ++y) {
      for (int x = column * 8; x < column * 8 + 8; ++x) {
        ASSERT_EQ(picture[y * kScreenWidth + x], kBackground) << "pixel (" << x << ", " << y << ")";
      }
    }
  }

  std::vector<uint8_t> picture = std::vector<uint8_t>(kScreenWidth * kScreenHeight, kBackground);
  ConsoleText console;
};

TEST_F(ConsoleTextTest, LineEndsMoveToTheNextRowStartAndCharactersFillCells) {
  const Rect changed = console.Write("\r\nAb_", picture.data());
  EXPECT_EQ(changed.x1, 0);
  EXPECT_EQ(changed.y1, 8);
  EXPECT_EQ(changed.x2, 23);
  EXPECT_EQ(changed.y2, 15);
  ExpectUntouched(0, 0);
  ExpectCell(0, 1, 'A');
  ExpectCell(1, 1, 'b');
  ExpectCell(2, 1, '_');
  ExpectUntouched(3, 1);
  ExpectUntouched(0, 2);
}

TEST_F(ConsoleTextTest, WritesGoOnWhereTheLastStopped) {
  console.Write("ab", picture.data());
  console.Write("c\r\n", picture.data());
  console.Write("d", picture.data());
  ExpectCell(2, 0, 'c');
  ExpectCell(0, 1, 'd');
}

TEST_F(ConsoleTextTest, UpperHalfCodesShowAsBlankCellsAndCarriageReturnOverwrites) {
  console.Write("xy\r\x82", picture.data());
  ExpectCell(0, 0, 0x82);  // blank: black
  ExpectCell(1, 0, 'y');
}

TEST_F(ConsoleTextTest, AFullRowWrapsToTheNext) {
  console.Write(std::string(80, 'x') + "z", picture.data());
  ExpectCell(79, 0, 'x');
  ExpectCell(0, 1, 'z');
  ExpectUntouched(1, 1);
}

TEST_F(ConsoleTextTest, ALineEndOnTheLastRowScrollsTheScreenUp) {
  console.Write(std::string(59, '\n') + "B", picture.data());
  ExpectCell(0, 59, 'B');
  const Rect changed = console.Write("\r\nC", picture.data());
  EXPECT_EQ(changed.Width(), kScreenWidth);
  EXPECT_EQ(changed.Height(), kScreenHeight);
  ExpectCell(0, 58, 'B');
  ExpectCell(0, 59, 'C');
  ExpectCell(1, 59, ' ');  // the new row is black
}

}  // namespace
}  // namespace platform::sdl
