#include "platform/sdl/keys.h"

#include <array>
#include <cstdint>

#include "platform/items/code_page_437.h"

namespace platform::sdl {
namespace {

struct ExtendedKeyCode {
  SDL_Keycode sym;
  uint8_t scan;
};

constexpr std::array<ExtendedKeyCode, 22> kExtendedKeys = {{
    {SDLK_UP, kScanUp},       {SDLK_DOWN, kScanDown},     {SDLK_LEFT, kScanLeft},
    {SDLK_RIGHT, kScanRight}, {SDLK_HOME, kScanHome},     {SDLK_END, kScanEnd},
    {SDLK_PAGEUP, kScanPgUp}, {SDLK_PAGEDOWN, kScanPgDn}, {SDLK_INSERT, kScanIns},
    {SDLK_DELETE, kScanDel},  {SDLK_F1, kScanF1},         {SDLK_F2, kScanF1 + 1},
    {SDLK_F3, kScanF1 + 2},   {SDLK_F4, kScanF1 + 3},     {SDLK_F5, kScanF1 + 4},
    {SDLK_F6, kScanF1 + 5},   {SDLK_F7, kScanF1 + 6},     {SDLK_F8, kScanF1 + 7},
    {SDLK_F9, kScanF1 + 8},   {SDLK_F10, kScanF1 + 9},    {SDLK_F11, kScanF11},
    {SDLK_F12, kScanF12},
}};

// The keypad's keys without Num Lock are the cursor keys printed on them.
constexpr std::array<ExtendedKeyCode, 10> kKeypadKeys = {{
    {SDLK_KP_7, kScanHome},
    {SDLK_KP_8, kScanUp},
    {SDLK_KP_9, kScanPgUp},
    {SDLK_KP_4, kScanLeft},
    {SDLK_KP_6, kScanRight},
    {SDLK_KP_1, kScanEnd},
    {SDLK_KP_2, kScanDown},
    {SDLK_KP_3, kScanPgDn},
    {SDLK_KP_0, kScanIns},
    {SDLK_KP_PERIOD, kScanDel},
}};

std::optional<uint8_t> CodeOf(char32_t character) {
  if (character >= 0x20 && character < 0x7F) {
    return static_cast<uint8_t>(character);
  }
  return CodePage437UpperByteOf(character);
}

bool IsModifierOnly(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
      return true;
    default:
      return false;
  }
}

bool IsAltEnter(const SDL_KeyboardEvent& key) {
  return (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) &&
         (key.keysym.mod & KMOD_ALT);
}

}  // namespace

EventAction ActionOf(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return EventAction::kQuit;
    case SDL_WINDOWEVENT:
      return event.window.event == SDL_WINDOWEVENT_CLOSE ? EventAction::kQuit : EventAction::kNone;
    case SDL_KEYDOWN:
      if (IsAltEnter(event.key)) {
        return event.key.repeat ? EventAction::kIgnore : EventAction::kToggleFullscreen;
      }
      return IsModifierOnly(event.key.keysym.sym) ? EventAction::kModifierPress
                                                  : EventAction::kKeyPress;
    default:
      return EventAction::kNone;
  }
}

std::optional<Key> KeyFromKeyPress(SDL_Keycode sym, uint16_t modifiers) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return CharacterKey(kEnter);
    case SDLK_BACKSPACE:
      return CharacterKey(kBackspace);
    case SDLK_ESCAPE:
      return CharacterKey(kEscape);
    case SDLK_TAB:
      return CharacterKey(kTab);
    default:
      break;
  }
  for (const ExtendedKeyCode& key : kExtendedKeys) {
    if (key.sym == sym) {
      return ExtendedKey(key.scan);
    }
  }
  if (!(modifiers & KMOD_NUM)) {
    for (const ExtendedKeyCode& key : kKeypadKeys) {
      if (key.sym == sym) {
        return ExtendedKey(key.scan);
      }
    }
  }
  // AltGr may arrive as Ctrl+Alt; its characters come as text, so Ctrl with Alt is not a control
  // code.
  if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z) {
    return CharacterKey(static_cast<uint8_t>(sym - SDLK_a + 1));
  }
  return std::nullopt;
}

bool IsPasteKeyPress(SDL_Keycode sym, uint16_t modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  return (sym == SDLK_v && ctrl && !alt && !shift) ||
         (sym == SDLK_INSERT && shift && !ctrl && !alt);
}

std::string PasteCodes(std::string_view clipboard) {
  return CodePage437FromUtf8(clipboard.substr(0, clipboard.find_first_of("\r\n")));
}

std::string CodePage437FromUtf8(std::string_view text) {
  std::string codes;
  for (size_t i = 0; i < text.size();) {
    const Utf8Character decoded = DecodeUtf8(text, i);
    if (decoded.length == 0) {
      ++i;  // a stray continuation byte, an invalid lead byte, a sequence cut short
      continue;
    }
    i += decoded.length;
    if (const std::optional<uint8_t> code = CodeOf(decoded.character)) {
      codes += static_cast<char>(*code);
    }
  }
  return codes;
}

}  // namespace platform::sdl
