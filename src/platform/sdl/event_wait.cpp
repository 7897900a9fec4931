#include "platform/sdl/event_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>

namespace platform::sdl {
namespace {

// Where the wait cannot include the signal pipe, it looks at the signal flag this often.
constexpr int kFallbackWaitMs = 100;

}  // namespace

EventWait::EventWait(uint32_t window_id) {
  SDL_SysWMinfo system{};
  SDL_VERSION(&system.version);
  SDL_Window* window = SDL_GetWindowFromID(window_id);
  if (window && SDL_GetWindowWMInfo(window, &system) && system.subsystem == SDL_SYSWM_X11) {
    x_connection_fd_ = ConnectionNumber(system.info.x11.display);
  }
}

// On X11 the wait is a poll of the server's connection and the signal pipe. SDL's own wait would
// do as well, but while it waits SDL sends its window a wake-up message over a second connection
// for every event it takes; one still in flight when the window is destroyed at the end draws an
// X error, which ends the process with status 1.
void EventWait::Wait(int timeout_ms, int wake_fd) const {
  if (x_connection_fd_ < 0) {
    SDL_WaitEventTimeout(nullptr, std::min(timeout_ms, kFallbackWaitMs));
    return;
  }
  SDL_PumpEvents();  // sends what is buffered and takes in what has arrived
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    return;
  }
  pollfd watched[2] = {{x_connection_fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  ::poll(watched, wake_fd >= 0 ? 2 : 1, timeout_ms);
}

}  // namespace platform::sdl
