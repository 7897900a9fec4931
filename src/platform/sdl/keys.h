// What the window's keys and typed text become for the program: one-byte codes (code page 437)
// and the two-byte keys of keys without a character.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace platform::sdl {

// The key a key press gives by itself: Enter, Backspace, Escape and Tab give their control codes,
// Ctrl+letter 1-26, cursor keys, Home, End, PgUp, PgDn, Ins, Del and F1-F12 give 0 and their scan
// code (so do the keypad's keys when Num Lock is off). Keys that type characters give nothing
// here: their characters come from the text input, which knows the keyboard layout.
std::optional<Key> KeyFromKeyPress(SDL_Keycode sym, uint16_t modifiers);

// The typed UTF-8 text as code page 437 bytes, one per character. Printable ASCII stays as it is,
// characters of the upper half take their code there, and every other character is dropped, as is
// malformed UTF-8.
std::string CodePage437FromUtf8(std::string_view text);

}  // namespace platform::sdl
