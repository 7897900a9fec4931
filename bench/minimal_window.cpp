// The reference of the window's start-up and key figures: the least an SDL2 program does to show
// a picture, a 640x480 window through its window surface without a GL renderer behind it (the
// wizard's own path; with one, starting GL alone takes longer than the wizard's whole start),
// filled and shown once, and shown again whenever the X server asks; each key press fills the
// next 8x8 cell of a row and shows that cell, as the wizard shows a typed character. It runs
// until asked to quit.
#include <SDL.h>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("minimal window", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 640, 480, 0);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    SDL_Quit();
    return 1;
  }
  const Uint32 paper = SDL_MapRGB(surface->format, 0, 0, 170);
  const Uint32 ink = SDL_MapRGB(surface->format, 255, 255, 85);
  SDL_FillRect(surface, nullptr, paper);
  SDL_UpdateWindowSurface(window);
  int cells = 0;
  SDL_Event event;
  while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      SDL_UpdateWindowSurface(window);
    } else if (event.type == SDL_KEYDOWN) {
      // Every press changes the cell it fills: a full row of ink is cleared again cell by cell.
      SDL_Rect cell{cells % 80 * 8, 240, 8, 8};
      SDL_FillRect(surface, &cell, cells / 80 % 2 == 0 ? ink : paper);
      ++cells;
      SDL_UpdateWindowSurfaceRects(window, &cell, 1);
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
