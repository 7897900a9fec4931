// The 640x480 screen as one palette index per pixel, and the area changed since it was last shown.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// Inclusive corners; empty when x1 > x2.
struct Rect {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;

  bool Empty() const { return x1 > x2 || y1 > y2; }
  int Width() const { return Empty() ? 0 : x2 - x1 + 1; }
  int Height() const { return Empty() ? 0 : y2 - y1 + 1; }
  void Unite(const Rect& other);
};

class Surface {
 public:
  Surface() { pixels_.fill(0); }

  uint8_t At(int x, int y) const { return pixels_[y * kScreenWidth + x]; }
  const uint8_t* Row(int y) const { return &pixels_[y * kScreenWidth]; }
  const uint8_t* Data() const { return pixels_.data(); }

  // Callers clip; every write marks its pixels as changed.
  void Set(int x, int y, uint8_t colour) {
    pixels_[y * kScreenWidth + x] = colour;
    MarkChanged({x, y, x, y});
  }
  void FillRow(int x1, int x2, int y, uint8_t colour);
  void Clear(uint8_t colour);

  // The area changed since TakeChanged was last called.
  const Rect& Changed() const { return changed_; }
  Rect TakeChanged();
  void MarkChanged(const Rect& area) { changed_.Unite(area); }

 private:
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels_;
  Rect changed_;
};

}  // namespace platform
