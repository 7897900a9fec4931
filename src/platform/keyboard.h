// The keyboard queue and its non-blocking poll.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Machine;

// Scan codes of the keys that have no character code.
enum ScanCode : uint8_t {
  kScanF1 = 59,  // F1-F10 are 59-68
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanIns = 82,
  kScanDel = 83,
  kScanF11 = 133,
  kScanF12 = 134,
};

inline constexpr char kEnter = 13;
inline constexpr char kEscape = 27;
inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;

// Whether an entry field takes the byte as typed text: codes 30 to 126, but not the double quote,
// which would end the text early when the list file is read back, putting every later item out of
// step. The script parser and add's check ask the same.
constexpr bool IsFieldCharacter(uint8_t code) {
  return code >= 30 && code <= 126 && code != '"';
}

// A key as a poll returns it: one byte, or 0 followed by the scan code.
using Key = std::string;

inline Key CharacterKey(uint8_t code) {
  return Key(1, static_cast<char>(code));
}
inline Key ExtendedKey(uint8_t scan) {
  return Key{'\0', static_cast<char>(scan)};
}

// The key of a name: Enter, Escape, Backspace, Tab, Up, Down, Left, Right, Home, End, PgUp, PgDn,
// Ins, Del, F1-F12 (any case), or a single character.
std::optional<Key> KeyFromName(std::string_view name);

struct KeyboardQueue {
  std::deque<Key> keys;
};

// Not keys of the keyboard: the host puts them around the keys of a paste, so that the entry field
// sounds a full field once for the whole paste, not once a character. A reader with no use for
// them passes over them as over any key it does not know.
inline const Key kPasteBegins = ExtendedKey(0xF0);
inline const Key kPasteEnds = ExtendedKey(0xF1);

// Queues the codes as typed keys, between kPasteBegins and kPasteEnds; nothing when there are none.
void QueuePaste(KeyboardQueue& queue, std::string_view codes);

// Returns at once: the empty string when no key is queued, else the oldest key.
std::string PollKey(Machine& machine);

}  // namespace platform
