// "shortcut-wizard check": reads the list file by the rules of "Finish" under a shared lock,
// writes nothing, and tells how it ends or where and why it breaks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"
#include "platform/items/item_reader.h"
#include "wizard/list_reading.h"

namespace wizard {

struct ListCheck {
  int status = 0;  // 0 for a readable list, else the error's number, as "Finish" would end
  // A readable list: how many records, the last record's first integer.
  uint64_t records = 0;
  int16_t last_first_integer = 0;
  // An error met while reading (not at opening or locking): the record and item being read, and
  // where that item began, or where the data ran out for an item that found none.
  bool failed_reading = false;
  uint64_t record = 0;
  int item = 0;
  platform::ItemReader::Place place;
};

// What a reading that shows the records does with them: `start` at the start of each reading
// (one that met a change by another program is made again from the first record), then `seen`
// with every record read item by item and, when given, `plain` with the plain records passed
// over at once; without `plain`, every record is read item by item.
struct ListVisitor {
  std::function<void()> start;
  ExactRecordSeen seen;
  PlainRecordsSeen plain;
};

// Checks the list at `list` ("desktop" in the current directory unless told), its name in any
// case as the file services find it, showing its records to `visitor` when given.
ListCheck CheckList(platform::FileSystem& fs = platform::PosixFileSystem(),
                    const std::string& list = kListFileName, const ListVisitor* visitor = nullptr);

// The line for standard output about a readable list at `path`: its records, the last record's
// first integer and the two integers of the next record.
std::string CheckSummary(const ListCheck& check, std::string_view path);

// The lines for standard error about a list that failed: for a reading error,
// "PATH:LINE:COLUMN: MESSAGE (error N)" and then the record, the item and the line itself with a
// mark under the column (read from `path` again, for showing only); for any other error the
// program's list error line.
std::string CheckFailure(const ListCheck& check, std::string_view program, const std::string& path);

// The command: checks the list, writes the summary on standard output or the failure on standard
// error, and returns the exit status.
int RunCheckCommand(std::string_view program);

}  // namespace wizard
