// The one function of the window's module that the program calls, found by name once the module is
// loaded: the module holds SDL2 and everything the window needs, so the program's commands start
// without loading any of it.
#pragma once

extern "C" {

// Runs the window: the choice of the list's folder (the current one when `folder_given` is not 0:
// the program has changed into -C DIR), the look at the list, the pages, and the end. Returns the
// exit status, or ends the process by the signal that cancelled the run. `program` names the
// program in the lines about the list on stderr.
// `choose_list` not 0 opens the list page first, whatever folder was chosen.
__attribute__((visibility("default"))) int shortcut_wizard_window(const char* program,
                                                                  int folder_given,
                                                                  int choose_list) noexcept;

}  // extern "C"

inline constexpr const char* kWindowEntryName = "shortcut_wizard_window";
using WindowEntry = decltype(&shortcut_wizard_window);
