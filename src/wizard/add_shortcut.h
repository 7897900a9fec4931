// Adding a shortcut without the pages, for scripts: the record "Finish" would append for the same
// texts, through the same finishing step.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"
#include "platform/host.h"
#include "wizard/desktop_list.h"

namespace wizard {

struct ShortcutTexts {
  std::string command_line;
  std::string shortcut_name;
  std::string icon_path;  // empty gives the default icon, as on the icon page
};

// Why the pages could not have produced one of the texts.
struct TextRefusal {
  enum Field { kCommandLine, kShortcutName, kIconPath } field;
  std::string field_name;  // "command line", "name" or "icon path"
  std::string rule;        // what is wrong with it, naming the field: "the name is 11 ..."
};

// The first text that its page's field would not take: holding a character the field refuses, or
// longer than the field's maximum length. Nothing when the pages could have produced all three.
std::optional<TextRefusal> CheckShortcutTexts(const ShortcutTexts& texts);

// Appends the record as "Finish" does: the default icon for an empty icon path, then
// WriteShortcut with its lock and its commit. Shows nothing and reads no input. Returns the run's
// exit status. The texts must have passed CheckShortcutTexts.
int AddShortcut(platform::Host& host, const ShortcutTexts& texts,
                platform::FileSystem& fs = platform::PosixFileSystem());
// The same under `rules` ("--once", "--dry-run"); `outcome` says what they found.
int AddShortcut(platform::Host& host, const ShortcutTexts& texts, const FinishRules& rules,
                FinishOutcome& outcome, platform::FileSystem& fs = platform::PosixFileSystem());

// "add --once", "add --dry-run" and "add --json" as a command: the record that would be appended
// on standard output (dry run), or with `tell_record` one JSON object saying whether the list
// changed (or would) and the record added or found; the record already there or a run-time error
// as one line on standard error. Returns the exit status.
int RunAddCommand(std::string_view program, const ShortcutTexts& texts, const FinishRules& rules);

}  // namespace wizard
