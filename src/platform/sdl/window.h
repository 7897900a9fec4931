// The window that shows the 640x480 picture: its own copy of the picture, converted and sent to the
// window only where it changed, scaled by whole numbers and centred with black bars.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/screen/surface.h"
#include "platform/sdl/console.h"
#include "platform/sdl/frame_convert.h"
#include "platform/sdl/layout.h"

namespace platform::sdl {

// How the picture reaches the window: straight into the window's own pixels, or through a
// streaming texture where the window surface is refused (native Wayland may refuse it).
enum class Presentation {
  kWindowSurface,
  kTexture,
};

class Window {
 public:
  // Opens the window at the largest whole-number scale that fits the usable display, showing
  // black. The window surface is used where it is offered, a texture otherwise (or when asked
  // for). Null, with SDL's reason, when there is no window to be had.
  static std::unique_ptr<Window> Open(std::string& error,
                                      Presentation wanted = Presentation::kWindowSurface);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // Takes the surface's changed area into the picture and sends it to the window, which shows it
  // before this returns. Does nothing when nothing changed; returns whether anything did.
  bool Present(Surface& surface);
  // Draws the bytes over the picture as a text console would, and shows them.
  void WriteConsole(std::string_view bytes);

  // Resizes, exposures and the like; other events are not the window's.
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void ToggleFullscreen();
  // A position in window coordinates as a screen position (clamped to the screen).
  Point MapPointer(int window_x, int window_y) const;
  // Where the host pointer is now, wherever it is on the desktop, as a screen position.
  Point GlobalPointer() const;
  void SetPointerVisible(bool visible);

  Uint32 WindowId() const { return SDL_GetWindowID(window_); }
  Presentation Path() const {
    return renderer_ ? Presentation::kTexture : Presentation::kWindowSurface;
  }

 private:
  Window() = default;
  bool UseTexture(std::string& error);
  // After a size change: the new drawable, its layout and cursor, and the whole picture again.
  void Relayout();
  void Show(const Rect& area);
  // The part of the area that the window's pixels hold: all of it, unless a window manager made
  // the window smaller than the picture (the minimum size is only a request).
  Rect Visible(const Rect& area) const;
  // Converts a visible area into the window surface.
  void ConvertIntoWindow(const Rect& area);
  void ShowThroughTexture(const Rect& area);

  SDL_Window* window_ = nullptr;
  // The window-surface path: the picture is converted straight into the window's pixels.
  SDL_Surface* window_surface_ = nullptr;
  // The fallback where the window surface is refused: a 640x480 streaming texture that the
  // renderer scales with nearest-neighbour pixels.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;
  int cursor_scale_ = 0;

  Layout layout_;
  int drawable_width_ = 0, drawable_height_ = 0;
  PixelTable pixel_table_{};
  std::array<uint8_t, kScreenWidth * kScreenHeight> picture_{};
  ConsoleText console_;

  bool fullscreen_ = false;
  SDL_Rect windowed_{};  // position and size to restore when leaving full screen
};

}  // namespace platform::sdl
