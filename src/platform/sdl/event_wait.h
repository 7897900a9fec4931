// The host's wait for input: returns when the window has an event, the signal pipe wakes it, or
// the time is up.
#pragma once

#include <cstdint>

namespace platform::sdl {

class EventWait {
 public:
  // Finds how to wait for the window: through its X server's connection on X11, through SDL's
  // own wait elsewhere.
  explicit EventWait(uint32_t window_id);

  // Returns once an event is waiting, `wake_fd` is readable or the time is up.
  void Wait(int timeout_ms, int wake_fd) const;

 private:
  int x_connection_fd_ = -1;  // -1 when the window is not on X11
};

}  // namespace platform::sdl
