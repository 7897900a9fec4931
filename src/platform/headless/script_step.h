// One step of the replay script. Each step takes one or more 16 ms slots of the virtual clock:
// a wait is one step with its count, a `type` line one step with its text.
#pragma once

#include <cstdint>
#include <string>

namespace platform::headless {

struct ScriptStep {
  enum class Kind : uint8_t {
    kMove,     // x and y
    kButtons,  // press or release: `buttons` is the bit, `down` which
    kKey,      // `text` holds the key, as a poll returns it
    kType,     // `text` holds the characters, one key a slot
    kShot,     // `text` holds the file name
    kWait,     // `count` slots that do nothing
  };
  Kind kind = Kind::kWait;
  bool down = false;
  uint16_t buttons = 0;
  int16_t x = 0, y = 0;
  uint32_t count = 1;
  std::string text;

  // The 16 ms slots the step takes.
  uint64_t Slots() const {
    switch (kind) {
      case Kind::kWait:
        return count;
      case Kind::kType:
        return text.size();
      default:
        return 1;
    }
  }
};

}  // namespace platform::headless
