// A native message box for what a person must know before any window of the program opens.
#pragma once

#include <string>

namespace platform::sdl {

// Shows the message with an "OK" button until it is closed; returns false when there is no display
// to show it on (the caller has written the message to stderr too).
bool ShowErrorBox(const std::string& title, const std::string& message);

}  // namespace platform::sdl
