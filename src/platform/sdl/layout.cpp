#include "platform/sdl/layout.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

int FitScale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

Layout FitLayout(int drawable_width, int drawable_height) {
  Layout layout;
  layout.scale = FitScale(drawable_width, drawable_height);
  // A window smaller than 640x480 (the minimum size is only a request) shows the top left.
  layout.x = std::max(0, (drawable_width - kScreenWidth * layout.scale) / 2);
  layout.y = std::max(0, (drawable_height - kScreenHeight * layout.scale) / 2);
  return layout;
}

Point MapPointer(const Layout& layout, double drawable_x, double drawable_y) {
  const double x = std::floor((drawable_x - layout.x) / layout.scale);
  const double y = std::floor((drawable_y - layout.y) / layout.scale);
  return Point{static_cast<int16_t>(std::clamp(x, 0.0, kScreenWidth - 1.0)),
               static_cast<int16_t>(std::clamp(y, 0.0, kScreenHeight - 1.0))};
}

}  // namespace platform::sdl
