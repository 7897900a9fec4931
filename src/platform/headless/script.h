// The replay script: one step a line, parsed into packed steps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/packed_steps.h"
#include "platform/headless/script_step.h"

namespace platform::headless {

struct ScriptError {
  int64_t line = 0;  // 0 when the script could not be read at all
  std::string reason;
};

// Parses one line, without its line end, into `steps`. Returns false with a reason at a bad line.
bool ParseScriptLine(std::string_view line, PackedSteps& steps, std::string& reason);

// Parses a whole script held in memory. Returns false and fills `error` at the first bad line.
bool ParseScript(std::string_view text, PackedSteps& steps, ScriptError& error);
// The same, with the steps unpacked.
bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, ScriptError& error);

}  // namespace platform::headless
