#include "platform/sdl/keys.h"

#include <array>
#include <cstdint>

namespace platform::sdl {
namespace {

// Unicode code points of the code page's characters 128-255.
constexpr std::array<char32_t, 128> kUpperHalf = {{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
}};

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
  for (size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == character) {
      return static_cast<uint8_t>(128 + i);
    }
  }
  return std::nullopt;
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
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    int length = 0;
    char32_t character = 0;
    if (lead < 0x80) {
      length = 1;
      character = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      character = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      character = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      character = lead & 0x07;
    } else {
      ++i;  // a stray continuation byte or an invalid lead byte
      continue;
    }
    bool complete = i + length <= text.size();
    for (int k = 1; complete && k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      complete = (next & 0xC0) == 0x80;
      character = (character << 6) | (next & 0x3F);
    }
    if (!complete) {
      ++i;
      continue;
    }
    i += length;
    if (const std::optional<uint8_t> code = CodeOf(character)) {
      codes += static_cast<char>(*code);
    }
  }
  return codes;
}

}  // namespace platform::sdl
