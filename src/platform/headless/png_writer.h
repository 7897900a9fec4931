// Saves the screen, or a part of it, as a PNG in the palette's exact colours.
#pragma once

#include <string>

#include "platform/screen/surface.h"

namespace platform::headless {

// Returns false with a reason when the file cannot be written.
bool WritePng(const std::string& path, const Surface& surface, std::string& error);

// The same for a part of the screen, which must lie on it.
bool WritePngArea(const std::string& path, const Surface& surface, const Rect& area,
                  std::string& error);

}  // namespace platform::headless
