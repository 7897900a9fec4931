// Saves the screen as a 640x480 PNG in the palette's exact colours.
#pragma once

#include <string>

#include "platform/surface.h"

namespace platform::headless {

// Returns false with a reason when the file cannot be written.
bool WritePng(const std::string& path, const Surface& surface, std::string& error);

}  // namespace platform::headless
