#include "platform/surface.h"

#include <algorithm>
#include <cstring>

namespace platform {

void Rect::Unite(const Rect& other) {
  if (other.Empty()) {
    return;
  }
  if (Empty()) {
    *this = other;
    return;
  }
  x1 = std::min(x1, other.x1);
  y1 = std::min(y1, other.y1);
  x2 = std::max(x2, other.x2);
  y2 = std::max(y2, other.y2);
}

void Surface::FillRow(int x1, int x2, int y, uint8_t colour) {
  std::memset(&pixels_[y * kScreenWidth + x1], colour, x2 - x1 + 1);
  MarkChanged({x1, y, x2, y});
}

void Surface::Clear(uint8_t colour) {
  pixels_.fill(colour);
  MarkChanged({0, 0, kScreenWidth - 1, kScreenHeight - 1});
}

Rect Surface::TakeChanged() {
  Rect taken = changed_;
  changed_ = Rect{};
  return taken;
}

}  // namespace platform
