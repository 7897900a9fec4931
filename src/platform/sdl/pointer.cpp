#include "platform/sdl/pointer.h"

#include <array>

namespace platform::sdl {
namespace {

// The driver's graphics-mode pointer: per row a screen (AND) mask and a cursor (XOR) mask, bit 15
// the leftmost pixel. A pixel is screen AND mask XOR cursor: AND 1 / XOR 0 keeps the screen,
// AND 0 / XOR 0 is black, AND 0 / XOR 1 is white, AND 1 / XOR 1 inverts.
struct MaskRow {
  uint16_t screen_mask;
  uint16_t cursor_mask;
};
constexpr std::array<MaskRow, kArrowSize> kArrowMasks = {{
    {0x3FFF, 0x0000},
    {0x1FFF, 0x4000},
    {0x0FFF, 0x6000},
    {0x07FF, 0x7000},
    {0x03FF, 0x7800},
    {0x01FF, 0x7C00},
    {0x00FF, 0x7E00},
    {0x007F, 0x7F00},
    {0x003F, 0x7F80},
    {0x001F, 0x7C00},
    {0x01FF, 0x6C00},
    {0x00FF, 0x4600},
    {0x30FF, 0x0600},
    {0xF87F, 0x0300},
    {0xF87F, 0x0300},
    {0xFCFF, 0x0000},
}};

constexpr uint32_t kTransparent = 0x00000000;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

uint32_t ArrowPixel(int x, int y) {
  const bool screen_bit = (kArrowMasks[y].screen_mask >> (15 - x)) & 1;
  const bool cursor_bit = (kArrowMasks[y].cursor_mask >> (15 - x)) & 1;
  if (screen_bit) {
    // A colour cursor cannot invert what lies below it. The arrow has no such pixel; black keeps
    // one visible on light backgrounds should the masks ever hold one.
    return cursor_bit ? kOpaqueBlack : kTransparent;
  }
  return cursor_bit ? kOpaqueWhite : kOpaqueBlack;
}

}  // namespace

std::vector<uint32_t> ArrowImage(int scale) {
  const int size = kArrowSize * scale;
  std::vector<uint32_t> image(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      image[static_cast<size_t>(y) * size + x] = ArrowPixel(x / scale, y / scale);
    }
  }
  return image;
}

SDL_Cursor* CreateArrowCursor(int scale) {
  std::vector<uint32_t> image = ArrowImage(scale);
  const int size = kArrowSize * scale;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      image.data(), size, size, 32, size * static_cast<int>(sizeof(uint32_t)),
      SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    return nullptr;
  }
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, 0, 0);
  SDL_FreeSurface(surface);
  return cursor;
}

}  // namespace platform::sdl
