#include "platform/keyboard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/machine.h"

namespace platform {
namespace {

struct NamedKey {
  const char* name;
  uint8_t code;
  bool extended;
};

constexpr std::array<NamedKey, 14> kNamedKeys = {{
    {"enter", kEnter, false},
    {"escape", kEscape, false},
    {"backspace", kBackspace, false},
    {"tab", kTab, false},
    {"up", kScanUp, true},
    {"down", kScanDown, true},
    {"left", kScanLeft, true},
    {"right", kScanRight, true},
    {"home", kScanHome, true},
    {"end", kScanEnd, true},
    {"pgup", kScanPgUp, true},
    {"pgdn", kScanPgDn, true},
    {"ins", kScanIns, true},
    {"del", kScanDel, true},
}};

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    return CharacterKey(static_cast<uint8_t>(name[0]));
  }
  const std::string lower = Lower(name);
  for (const NamedKey& key : kNamedKeys) {
    if (lower == key.name) {
      return key.extended ? ExtendedKey(key.code) : CharacterKey(key.code);
    }
  }
  // F1-F12 exactly: no sign, no leading zero ("F01" is not a key name).
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f' && lower[1] != '0' &&
      lower.find_first_not_of("0123456789", 1) == std::string::npos) {
    const int number = std::stoi(lower.substr(1));
    if (number >= 1 && number <= 10) {
      return ExtendedKey(static_cast<uint8_t>(kScanF1 + number - 1));
    }
    if (number == 11) {
      return ExtendedKey(kScanF11);
    }
    if (number == 12) {
      return ExtendedKey(kScanF12);
    }
  }
  return std::nullopt;
}

std::string PollKey(Machine& machine) {
  machine.host.BeforeRequest(machine, Request::kKeyboardPoll);
  KeyboardQueue& queue = machine.keyboard;
  if (queue.keys.empty()) {
    return {};
  }
  Key key = std::move(queue.keys.front());
  queue.keys.pop_front();
  std::string event = "key";
  for (const char byte : key) {
    event += ' ' + std::to_string(static_cast<uint8_t>(byte));
  }
  machine.host.Trace(event);
  return key;
}

void QueuePaste(KeyboardQueue& queue, std::string_view codes) {
  if (codes.empty()) {
    return;
  }
  queue.keys.push_back(kPasteBegins);
  for (const char code : codes) {
    queue.keys.push_back(CharacterKey(static_cast<uint8_t>(code)));
  }
  queue.keys.push_back(kPasteEnds);
}

}  // namespace platform
