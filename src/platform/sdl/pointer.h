// The mouse driver's default arrow, shown as the host's hardware cursor so that it never lags.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform::sdl {

inline constexpr int kArrowSize = 16;  // the driver's masks are 16 x 16, hot spot at (0, 0)

// The arrow as ARGB8888 pixels, (16 * scale) squared, row by row: transparent where the screen
// shows through, opaque black and white elsewhere.
std::vector<uint32_t> ArrowImage(int scale);

// A colour cursor of the arrow at the scale, or null (with SDL's reason) when SDL refuses it.
SDL_Cursor* CreateArrowCursor(int scale);

}  // namespace platform::sdl
