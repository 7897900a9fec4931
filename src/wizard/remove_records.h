// "shortcut-wizard remove": takes every record that holds a command line, a name and an icon path
// out of the list, under the lock of "Finish", through a copy of the list renamed over it
// (platform/files/file_replace.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/host.h"
#include "wizard/add_shortcut.h"
#include "wizard/record_json.h"

namespace wizard {

// The records found (and, but in a dry run, removed), each with the line it began on.
struct RemoveOutcome {
  std::vector<ListedRecord> removed;
};

// The texts of the command line, typed in UTF-8, as the list's bytes (code page 437); any byte a
// record may hold can be given so. Nothing, and the option's message in `refusal`, for a text
// that is no UTF-8 or holds a character the code page lacks.
std::optional<ShortcutTexts> ListBytesFromUtf8(const ShortcutTexts& typed, std::string& refusal);

// Removes every record of "desktop" in the current directory that holds the texts (bytes as the
// list holds them; an empty icon path means the default icon), compared as "add --once" compares
// them. With `dry_run` nothing is written. Returns the run's exit status.
int RemoveShortcuts(platform::Host& host, const ShortcutTexts& texts, bool dry_run,
                    RemoveOutcome& outcome, platform::FileSystem& fs = platform::PosixFileSystem());

// The command: `typed` as given on the command line. Prints the records that would go (dry
// run), or with `json` one JSON object; says on standard error when none holds the texts.
int RunRemoveCommand(std::string_view program, const ShortcutTexts& typed, bool dry_run, bool json);

}  // namespace wizard
