// The finishing step: appends the new shortcut's record to the list file "desktop".
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "wizard/record_json.h"

namespace wizard {

// What "add" asks of the finishing step beyond the pages' plain append.
struct FinishRules {
  bool once = false;         // append only when no record holds the same three texts
  bool dry_run = false;      // read and decide, but write nothing
  bool tell_record = false;  // say in the outcome which record was added or found, and its line
};

// What the finishing step found, for the rules above.
struct FinishOutcome {
  uint64_t held_at_line = 0;  // with `once`: the line of the record that holds the texts; 0: none
  std::string record;         // with `dry_run`: the record it would append, without its CR LF
  // With `tell_record`: the record appended (or that would be), or the one that holds the texts.
  ListedRecord listed;
};

// The three texts of the shared strings as a plain record holds them: "ICON","NAME","COMMAND".
// Only records that hold these bytes can hold the texts.
std::string QuotedTexts(platform::Machine& machine);
// Whether `record` holds the shared strings' command line, name and icon path, byte for byte.
bool HoldsTheTexts(platform::Machine& machine, const ListRecord& record);

// Reads "desktop" to its last record, appends one record built from the shared strings (as the
// rules allow), and ends the program. Never returns.
[[noreturn]] void WriteShortcut(platform::Machine& machine, const FinishRules& rules = {},
                                FinishOutcome* outcome = nullptr);

}  // namespace wizard
