#include "platform/sdl/keys.h"

#include <gtest/gtest.h>

namespace platform::sdl {
namespace {

std::string Show(const std::optional<Key>& key) {
  if (!key) {
    return "none";
  }
  std::string shown;
  for (const char byte : *key) {
    shown += std::to_string(static_cast<uint8_t>(byte)) + " ";
  }
  return shown;
}

TEST(KeyFromKeyPress, GivesControlCodesAndScanCodes) {
  struct Case {
    SDL_Keycode sym;
    uint16_t modifiers;
    std::optional<Key> expected;
  };
  const Case cases[] = {
      {SDLK_RETURN, 0, CharacterKey(13)},
      {SDLK_KP_ENTER, KMOD_NUM, CharacterKey(13)},
      {SDLK_BACKSPACE, 0, CharacterKey(8)},
      {SDLK_ESCAPE, 0, CharacterKey(27)},
      {SDLK_TAB, KMOD_LSHIFT, CharacterKey(9)},
      {SDLK_UP, 0, ExtendedKey(72)},
      {SDLK_DOWN, 0, ExtendedKey(80)},
      {SDLK_LEFT, 0, ExtendedKey(75)},
      {SDLK_RIGHT, KMOD_LSHIFT, ExtendedKey(77)},
      {SDLK_HOME, 0, ExtendedKey(71)},
      {SDLK_END, 0, ExtendedKey(79)},
      {SDLK_PAGEUP, 0, ExtendedKey(73)},
      {SDLK_PAGEDOWN, 0, ExtendedKey(81)},
      {SDLK_INSERT, 0, ExtendedKey(82)},
      {SDLK_DELETE, 0, ExtendedKey(83)},
      {SDLK_F1, 0, ExtendedKey(59)},
      {SDLK_F5, 0, ExtendedKey(63)},
      {SDLK_F10, 0, ExtendedKey(68)},
      {SDLK_F11, 0, ExtendedKey(133)},
      {SDLK_F12, 0, ExtendedKey(134)},
      {SDLK_a, KMOD_LCTRL, CharacterKey(1)},
      {SDLK_c, KMOD_RCTRL, CharacterKey(3)},
      {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, CharacterKey(26)},
      // AltGr can arrive as Ctrl+Alt; its character comes through the text input.
      {SDLK_q, KMOD_LCTRL | KMOD_RALT, std::nullopt},
      {SDLK_a, 0, std::nullopt},
      {SDLK_a, KMOD_LSHIFT, std::nullopt},
      {SDLK_SPACE, 0, std::nullopt},
      {SDLK_1, 0, std::nullopt},
      {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
      // The keypad: cursor keys without Num Lock, digits (as text) with it.
      {SDLK_KP_8, 0, ExtendedKey(72)},
      {SDLK_KP_7, 0, ExtendedKey(71)},
      {SDLK_KP_3, 0, ExtendedKey(81)},
      {SDLK_KP_0, 0, ExtendedKey(82)},
      {SDLK_KP_PERIOD, 0, ExtendedKey(83)},
      {SDLK_KP_8, KMOD_NUM, std::nullopt},
      {SDLK_KP_5, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << SDL_GetKeyName(c.sym) << " with modifiers " << c.modifiers);
    EXPECT_EQ(Show(KeyFromKeyPress(c.sym, c.modifiers)), Show(c.expected));
  }
}

TEST(CodePage437FromUtf8, KeepsAsciiMapsTheUpperHalfAndDropsTheRest) {
  struct Case {
    std::string utf8;
    std::string expected;
  };
  const Case cases[] = {
      {"abc XYZ", "abc XYZ"},
      {"C:\\DOS\\EDIT.COM", "C:\\DOS\\EDIT.COM"},
      {"~{|}", "~{|}"},
      {"\xC3\xA9", "\x82"},      // é
      {"\xC3\xBC", "\x81"},      // ü
      {"\xC3\x87", "\x80"},      // Ç, the first of the upper half
      {"\xC2\xA3", "\x9C"},      // £
      {"\xC3\x9F", "\xE1"},      // ß
      {"\xE2\x96\x91", "\xB0"},  // ░
      {"\xC2\xA0", "\xFF"},      // no-break space, the last
      {"a\xE2\x82\xAC"
       "b",
       "ab"},                      // € has no code
      {"\xE6\x97\xA5", ""},        // 日
      {"\xF0\x9F\x98\x80!", "!"},  // an emoji, four bytes
      {"\t\x7F", ""},              // control characters are not typed text
      {"\xC3", ""},                // cut short
      {"\x80"
       "a",
       "a"},  // a stray continuation byte
      {"\xC3"
       "a",
       "a"},  // a lead byte without its continuation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "utf8 \"" << c.utf8 << "\"");
    EXPECT_EQ(CodePage437FromUtf8(c.utf8), c.expected);
  }
}

// A paste types the clipboard's first line, converted as typed text is.
TEST(Paste, TakesCtrlVAndShiftInsertAndTypesTheFirstLineAsTypedTextIsConverted) {
  struct KeyCase {
    SDL_Keycode sym;
    uint16_t modifiers;
    bool paste;
  };
  const KeyCase keys[] = {
      {SDLK_v, KMOD_LCTRL, true},
      {SDLK_v, KMOD_RCTRL, true},
      {SDLK_INSERT, KMOD_LSHIFT, true},
      {SDLK_v, KMOD_NONE, false},
      {SDLK_v, KMOD_LCTRL | KMOD_LALT, false},  // AltGr
      {SDLK_v, KMOD_LCTRL | KMOD_LSHIFT, false},
      {SDLK_INSERT, KMOD_NONE, false},
      {SDLK_INSERT, KMOD_LCTRL | KMOD_LSHIFT, false},
      {SDLK_c, KMOD_LCTRL, false},
  };
  for (const KeyCase& k : keys) {
    EXPECT_EQ(IsPasteKeyPress(k.sym, k.modifiers), k.paste)
        << SDL_GetKeyName(k.sym) << " with modifiers " << k.modifiers;
  }
  struct TextCase {
    std::string clipboard;
    std::string codes;
  };
  const TextCase texts[] = {
      {"C:\\TOOLS\\EDIT.COM /x", "C:\\TOOLS\\EDIT.COM /x"},
      {"first\nsecond", "first"},
      {"first\r\nsecond", "first"},
      {"\nsecond", ""},
      {"caf\xC3\xA9 \xE2\x82\xAC\t\"q\"", "caf\x82 \"q\""},  // the field refuses the quotes
      {"", ""},
  };
  for (const TextCase& t : texts) {
    EXPECT_EQ(PasteCodes(t.clipboard), t.codes) << t.clipboard;
  }
}

// The events that both the program's input and the report's wait take alike.
TEST(ActionOf, TellsQuitsFullScreenModifiersAndKeyPresses) {
  auto key = [](SDL_Keycode sym, uint16_t mod, uint8_t repeat) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
  };
  auto window = [](uint8_t what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
  };
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  SDL_Event key_up = key(SDLK_a, 0, 0);
  key_up.type = SDL_KEYUP;
  struct Case {
    const char* name;
    SDL_Event event;
    EventAction expected;
  };
  const Case cases[] = {
      {"quit", quit, EventAction::kQuit},
      {"close button", window(SDL_WINDOWEVENT_CLOSE), EventAction::kQuit},
      {"resize", window(SDL_WINDOWEVENT_SIZE_CHANGED), EventAction::kNone},
      {"motion", motion, EventAction::kNone},
      {"key release", key_up, EventAction::kNone},
      {"Alt+Enter", key(SDLK_RETURN, KMOD_LALT, 0), EventAction::kToggleFullscreen},
      {"Alt+keypad Enter", key(SDLK_KP_ENTER, KMOD_RALT, 0), EventAction::kToggleFullscreen},
      {"Alt+Enter held", key(SDLK_RETURN, KMOD_LALT, 1), EventAction::kIgnore},
      {"Enter", key(SDLK_RETURN, 0, 0), EventAction::kKeyPress},
      {"Enter held", key(SDLK_RETURN, 0, 1), EventAction::kKeyPress},
      {"Shift", key(SDLK_LSHIFT, KMOD_LSHIFT, 0), EventAction::kModifierPress},
      {"Caps Lock", key(SDLK_CAPSLOCK, 0, 0), EventAction::kModifierPress},
      {"Num Lock", key(SDLK_NUMLOCKCLEAR, 0, 0), EventAction::kModifierPress},
      {"Alt+a", key(SDLK_a, KMOD_LALT, 0), EventAction::kKeyPress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ActionOf(c.event), c.expected);
  }
}

}  // namespace
}  // namespace platform::sdl
