// The replay script: one step a line, expanded so that every step takes one 16 ms slot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace platform::headless {

struct ScriptStep {
  enum class Kind {
    kMove,
    kButtons,  // press or release: `buttons` is the bit, `down` which
    kKey,
    kShot,
    kWait,
  };
  Kind kind = Kind::kWait;
  int16_t x = 0, y = 0;
  uint16_t buttons = 0;
  bool down = false;
  Key key;
  std::string name;  // of a shot
};

struct ScriptError {
  int line = 0;
  std::string reason;
};

// Parses the whole script. Returns false and fills `error` at the first bad line.
bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, ScriptError& error);

}  // namespace platform::headless
