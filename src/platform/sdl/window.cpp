#include "platform/sdl/window.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/screen/palette.h"
#include "platform/sdl/pointer.h"

namespace platform::sdl {
namespace {

constexpr const char* kTitle = "Shortcut Wizard";

PixelTable TableFor(const SDL_PixelFormat* format) {
  PixelTable table{};
  for (size_t i = 0; i < table.size(); ++i) {
    table[i] = SDL_MapRGB(format, kDefaultPalette[i].r, kDefaultPalette[i].g, kDefaultPalette[i].b);
  }
  return table;
}

}  // namespace

std::unique_ptr<Window> Window::Open(std::string& error, Presentation wanted) {
  std::unique_ptr<Window> window(new Window());
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    usable = {0, 0, kScreenWidth, kScreenHeight};
  }
  const int scale = FitScale(usable.w, usable.h);
  window->window_ =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                       kScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window->window_) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window->window_, kScreenWidth, kScreenHeight);
  if (wanted == Presentation::kWindowSurface) {
    window->window_surface_ = SDL_GetWindowSurface(window->window_);
  }
  if (!window->window_surface_ || window->window_surface_->format->BytesPerPixel != 4) {
    window->window_surface_ = nullptr;
    if (!window->UseTexture(error)) {
      return nullptr;
    }
  }
  SDL_ShowCursor(SDL_DISABLE);  // the driver starts with its pointer hidden
  SDL_StartTextInput();
  window->Relayout();
  return window;
}

bool Window::UseTexture(std::string& error) {
  renderer_ = SDL_CreateRenderer(window_, -1, 0);  // no vsync: it would stall every poll
  if (!renderer_) {
    error = SDL_GetError();
    return false;
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (!texture_) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
  pixel_table_ = TableFor(format);
  SDL_FreeFormat(format);
  return true;
}

Window::~Window() {
  if (cursor_) {
    SDL_FreeCursor(cursor_);
  }
  if (texture_) {
    SDL_DestroyTexture(texture_);
  }
  if (renderer_) {
    SDL_DestroyRenderer(renderer_);
  }
  if (window_) {
    SDL_DestroyWindow(window_);
  }
}

void Window::Relayout() {
  if (renderer_) {
    SDL_GetRendererOutputSize(renderer_, &drawable_width_, &drawable_height_);
  } else {
    window_surface_ = SDL_GetWindowSurface(window_);
    if (!window_surface_) {
      return;  // the window is going away or being resized again; a later event relayouts
    }
    pixel_table_ = TableFor(window_surface_->format);
    drawable_width_ = window_surface_->w;
    drawable_height_ = window_surface_->h;
    SDL_FillRect(window_surface_, nullptr, pixel_table_[kBlack]);
  }
  layout_ = FitLayout(drawable_width_, drawable_height_);
  if (layout_.scale != cursor_scale_) {
    // Hardware cursors do not scale with the window; the arrow is built again for each scale.
    if (SDL_Cursor* cursor = CreateArrowCursor(layout_.scale)) {
      SDL_SetCursor(cursor);
      if (cursor_) {
        SDL_FreeCursor(cursor_);
      }
      cursor_ = cursor;
      cursor_scale_ = layout_.scale;
    }
  }
  const Rect whole{0, 0, kScreenWidth - 1, kScreenHeight - 1};
  if (renderer_) {
    ShowThroughTexture(whole);
    return;
  }
  ConvertIntoWindow(Visible(whole));
  SDL_UpdateWindowSurface(window_);
}

Rect Window::Visible(const Rect& area) const {
  Rect visible = area;
  visible.x2 = std::min(visible.x2, (drawable_width_ - layout_.x) / layout_.scale - 1);
  visible.y2 = std::min(visible.y2, (drawable_height_ - layout_.y) / layout_.scale - 1);
  return visible;
}

void Window::ConvertIntoWindow(const Rect& area) {
  const int scale = layout_.scale;
  auto* top_left =
      static_cast<uint8_t*>(window_surface_->pixels) +
      static_cast<std::ptrdiff_t>(layout_.y + area.y1 * scale) * window_surface_->pitch +
      (layout_.x + area.x1 * scale) * 4;
  ConvertArea(picture_.data(), area, pixel_table_, scale, top_left, window_surface_->pitch);
}

bool Window::Present(Surface& surface) {
  const Rect area = surface.TakeChanged();
  if (area.Empty()) {
    return false;
  }
  for (int y = area.y1; y <= area.y2; ++y) {
    std::memcpy(&picture_[y * kScreenWidth + area.x1], surface.Row(y) + area.x1,
                static_cast<size_t>(area.Width()));
  }
  Show(area);
  return true;
}

void Window::WriteConsole(std::string_view bytes) {
  Show(console_.Write(bytes, picture_.data()));
}

void Window::Show(const Rect& area) {
  if (area.Empty()) {
    return;
  }
  if (renderer_) {
    ShowThroughTexture(area);
    return;
  }
  if (!window_surface_) {
    Relayout();
    return;
  }
  const Rect visible = Visible(area);
  if (visible.Empty()) {
    return;
  }
  ConvertIntoWindow(visible);
  const int scale = layout_.scale;
  const SDL_Rect rect{layout_.x + visible.x1 * scale, layout_.y + visible.y1 * scale,
                      visible.Width() * scale, visible.Height() * scale};
  if (SDL_UpdateWindowSurfaceRects(window_, &rect, 1) != 0) {
    Relayout();  // the window surface went stale with a resize not yet seen
  }
}

void Window::ShowThroughTexture(const Rect& area) {
  void* pixels = nullptr;
  int pitch = 0;
  const SDL_Rect rect{area.x1, area.y1, area.Width(), area.Height()};
  if (!area.Empty() && SDL_LockTexture(texture_, &rect, &pixels, &pitch) == 0) {
    ConvertArea(picture_.data(), area, pixel_table_, 1, static_cast<uint8_t*>(pixels), pitch);
    SDL_UnlockTexture(texture_);
  }
  // A rendered frame must be drawn whole; the texture scales on the way.
  const SDL_Rect target{layout_.x, layout_.y, kScreenWidth * layout_.scale,
                        kScreenHeight * layout_.scale};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void Window::HandleWindowEvent(const SDL_WindowEvent& event) {
  if (event.windowID != WindowId()) {
    return;
  }
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      Relayout();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      if (renderer_) {
        ShowThroughTexture(Rect{});
      } else if (window_surface_) {
        SDL_UpdateWindowSurface(window_);
      }
      break;
    default:
      break;
  }
}

void Window::ToggleFullscreen() {
  if (!fullscreen_) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    fullscreen_ = SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    fullscreen_ = false;
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  Relayout();
}

Point Window::MapPointer(int window_x, int window_y) const {
  int window_width = 0, window_height = 0;
  SDL_GetWindowSize(window_, &window_width, &window_height);
  // On HiDPI screens the drawable has more pixels than the window has coordinates.
  const double x_ratio = window_width > 0 ? static_cast<double>(drawable_width_) / window_width : 1;
  const double y_ratio =
      window_height > 0 ? static_cast<double>(drawable_height_) / window_height : 1;
  return platform::sdl::MapPointer(layout_, (window_x + 0.5) * x_ratio, (window_y + 0.5) * y_ratio);
}

Point Window::GlobalPointer() const {
  int global_x = 0, global_y = 0, window_x = 0, window_y = 0;
  SDL_GetGlobalMouseState(&global_x, &global_y);
  SDL_GetWindowPosition(window_, &window_x, &window_y);
  return MapPointer(global_x - window_x, global_y - window_y);
}

void Window::SetPointerVisible(bool visible) {
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace platform::sdl
