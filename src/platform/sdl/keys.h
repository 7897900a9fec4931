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

// Whether the key press asks for a paste: Ctrl+V or Shift+Insert.
bool IsPasteKeyPress(SDL_Keycode sym, uint16_t modifiers);

// The clipboard's UTF-8 text as a paste types it: up to its first line break, in code page 437
// as typed text is (see CodePage437FromUtf8).
std::string PasteCodes(std::string_view clipboard);

// What an event asks of the host, in the part that every wait for input treats alike: taking
// the program's input and waiting for the key that answers the report.
enum class EventAction {
  kNone,              // nothing shared: the caller looks at the event itself
  kQuit,              // the last window closed, or its close button: end the program
  kToggleFullscreen,  // Alt+Enter pressed
  kIgnore,            // Alt+Enter held down: its repeats do nothing
  kModifierPress,     // Shift, Ctrl, Alt, the system key, Caps Lock or Num Lock by itself
  kKeyPress,          // any other key press
};
EventAction ActionOf(const SDL_Event& event);

// The typed UTF-8 text as code page 437 bytes, one per character. Printable ASCII stays as it is,
// characters of the upper half take their code there, and every other character is dropped, as is
// malformed UTF-8.
std::string CodePage437FromUtf8(std::string_view text);

}  // namespace platform::sdl
