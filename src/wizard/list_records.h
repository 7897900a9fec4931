// "shortcut-wizard list": every record of the list, in order, for people (fixed columns) or for
// programs (a JSON object a line). Reads as "check" does, under a shared lock, and writes nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/file_system.h"
#include "wizard/record_json.h"

namespace wizard {

// The column titles for people, and a record under them: its line, then its six items, each
// column as wide as the longest value its field or integer can take, texts shown as "check"
// shows a line's bytes but for those above 127, which show as their characters.
std::string RecordColumnTitles();
std::string RecordColumns(const ListedRecord& listed);

// The command: the records on standard output (one JSON object a line with `json`); for a list
// that breaks, those before the break and then check's report on standard error. Returns the
// exit status, that of "check".
int RunListCommand(std::string_view program, bool json,
                   platform::FileSystem& fs = platform::PosixFileSystem());

}  // namespace wizard
