#include "platform/sdl/console.h"

#include <cstring>

#include "platform/memory_window.h"
#include "platform/screen/palette.h"

namespace platform::sdl {
namespace {

constexpr int kCell = 8;
constexpr int kColumns = kScreenWidth / kCell;
constexpr int kRows = kScreenHeight / kCell;

void DrawCell(uint8_t* picture, int column, int row, uint8_t code) {
  for (int line = 0; line < kCell; ++line) {
    const uint8_t bits = code < 128 ? kCharacterPatterns[code * kCell + line] : 0;
    uint8_t* out = picture + (row * kCell + line) * kScreenWidth + column * kCell;
    for (int bit = 0; bit < kCell; ++bit) {
      out[bit] = (bits & (0x80 >> bit)) ? kWhite : kBlack;
    }
  }
}

void ScrollUp(uint8_t* picture) {
  const size_t row_bytes = static_cast<size_t>(kCell) * kScreenWidth;
  std::memmove(picture, picture + row_bytes, row_bytes * (kRows - 1));
  std::memset(picture + row_bytes * (kRows - 1), kBlack, row_bytes);
}

}  // namespace

Rect ConsoleText::Write(std::string_view bytes, uint8_t* picture) {
  Rect changed;
  auto next_row = [&] {
    if (++row_ == kRows) {
      row_ = kRows - 1;
      ScrollUp(picture);
      changed.Unite({0, 0, kScreenWidth - 1, kScreenHeight - 1});
    }
  };
  for (const char byte : bytes) {
    if (byte == '\r') {
      column_ = 0;
      continue;
    }
    if (byte == '\n') {
      next_row();
      continue;
    }
    DrawCell(picture, column_, row_, static_cast<uint8_t>(byte));
    changed.Unite(
        {column_ * kCell, row_ * kCell, column_ * kCell + kCell - 1, row_ * kCell + kCell - 1});
    if (++column_ == kColumns) {
      column_ = 0;
      next_row();
    }
  }
  return changed;
}

}  // namespace platform::sdl
