// A native message box for what a person must know before any window of the program opens.
#pragma once

#include <string>

namespace platform::sdl {

struct BoxEnd {
  bool shown = false;  // false when there was no display to show it on
  int signal = 0;      // SIGINT or SIGTERM that closed it, or 0 when the person did
};

// Shows the message with an "OK" button until it is closed, in a child process of its own (with
// whatever processes the toolkit starts for it, in a process group of their own), so that SIGINT
// or SIGTERM to the program, or Ctrl+C to its terminal's group, closes the box: the group is
// ended, reaped, and the signal returned for the caller to end by. A signal that the program
// ignores stays ignored. The caller has written the message to stderr too.
BoxEnd ShowErrorBox(const std::string& title, const std::string& message);

}  // namespace platform::sdl
