// The finishing step: appends the new shortcut's record to the list file "desktop".
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace wizard {

// What "add" asks of the finishing step beyond the pages' plain append.
struct FinishRules {
  bool once = false;     // append only when no record holds the same three texts
  bool dry_run = false;  // read and decide, but write nothing
};

// What the finishing step found, for the rules above.
struct FinishOutcome {
  uint64_t held_at_line = 0;  // with `once`: the line of the record that holds the texts; 0: none
  std::string record;         // with `dry_run`: the record it would append, without its CR LF
};

// Reads "desktop" to its last record, appends one record built from the shared strings (as the
// rules allow), and ends the program. Never returns.
[[noreturn]] void WriteShortcut(platform::Machine& machine, const FinishRules& rules = {},
                                FinishOutcome* outcome = nullptr);

}  // namespace wizard
