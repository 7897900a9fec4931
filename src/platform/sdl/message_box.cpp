#include "platform/sdl/message_box.h"

#include <SDL.h>

namespace platform::sdl {

bool ShowErrorBox(const std::string& title, const std::string& message) {
  // SDL shows it without SDL_Init, and without a window of the program's for a parent.
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) ==
         0;
}

}  // namespace platform::sdl
