// A stand-in for a window module that another user left where the program looks for its own: it
// only says that it ran, so that a test sees whether the program loaded it.
#include <cstdio>

#include "window_entry.h"

int shortcut_wizard_window(const char* program) noexcept {
  std::fprintf(stderr, "%s: the planted window module ran\n", program);
  return 99;
}
