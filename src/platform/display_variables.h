// What a search for a display goes by: the variables that name one. Both the program, before it
// loads its window's module, and the window's host, when no driver connects, say it the same way.
#pragma once

#include <string>

namespace platform {

// Whether `variable` is set and not empty.
bool IsSetAndNotEmpty(const char* variable);

// Whether anything names a display to try: DISPLAY or WAYLAND_DISPLAY, or a video driver asked for
// by name in SDL_VIDEODRIVER (which may need neither).
bool AnyDisplayNamed();

// DISPLAY and WAYLAND_DISPLAY as the search found them, for the message when there is no display:
// `DISPLAY=":0", WAYLAND_DISPLAY is not set`.
std::string DisplayVariables();

// The one line on stderr, without its line break, for a window that found no display; `details`
// (what each driver said) follows the variables in parentheses when not empty.
std::string NoDisplayLine(const std::string& details = "");

}  // namespace platform
