// Records as JSON for the programs around the wizard (configuration tools, scripts): one object
// a record, its texts converted from the PC's code page so that a byte shows as its character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wizard/list_reading.h"

namespace wizard {

// A record and the line of its first item (counted as "check" counts).
struct ListedRecord {
  uint64_t line = 0;
  ListRecord record;
};

// The text as a JSON string, quotes included: the bytes read through the code page, control
// characters and the two that JSON reserves escaped.
std::string JsonString(std::string_view bytes);

// {"line":3,"first":300,"second":260,"icon":"shortcut","name":"Editor","command":"C:\\E.EXE","last":0}
std::string RecordJson(const ListedRecord& listed);
// The same for `record` at `line`, appended to `json`.
void AppendRecordJson(std::string& json, uint64_t line, const ListRecord& record);

// What a byte that cannot stand in a JSON string as it is becomes, written at `out` (at most six
// bytes): the escape of a control byte, a quote or a backslash, or for a byte of a list's text
// above 127 the UTF-8 of the character it shows. Returns the end of what it wrote.
char* WriteJsonEscape(char* out, unsigned char byte);

// What a command that may change the list did (the path, a file name, is kept as it is):
// {"changed":true,"path":"...","records":[...]}.
std::string ChangeJson(bool changed, std::string_view path,
                       const std::vector<ListedRecord>& records);

}  // namespace wizard
