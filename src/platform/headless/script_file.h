// A script read from a file as a stream of lines: one line at most is held at a time, and the
// memory the script takes is that of its packed steps.
#pragma once

#include <cstddef>
#include <string>

#include "platform/headless/packed_steps.h"
#include "platform/headless/script.h"

namespace platform::headless {

// The longest line a script may have, its newline not counted (a carriage return before it is):
// room for a `type` line of ten million characters, and a bound on what an endless line (/dev/zero,
// say) is read for.
inline constexpr size_t kMaxScriptLineBytes = 16 * 1024 * 1024;

// Reads and parses the script at `path` (a file, a pipe, a device) up to its end. Returns false
// and fills `error`: line 0 and the system's reason when it cannot be read; the line's number and
// why at a bad line or a line longer than kMaxScriptLineBytes, which is read no further.
bool ReadScriptFile(const std::string& path, PackedSteps& steps, ScriptError& error);

// The same from a descriptor already open (standard input, say), read to its end and left open.
bool ReadScript(int descriptor, PackedSteps& steps, ScriptError& error);

}  // namespace platform::headless
