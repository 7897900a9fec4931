#include "wizard/list_reading.h"

namespace wizard {

using platform::AtEndOfFile;
using platform::ReadIntegerItem;
using platform::ReadStringItem;

void ReadListRecords(platform::Machine& machine, int16_t number, ListProgress& progress,
                     const ExactRecordSeen& seen, bool every_record,
                     const PlainRecordsSeen& plain_seen) {
  // Every record overwrites `record`; after the last one it holds it.
  ListRecord& record = progress.last;
  do {
    // A long list is nearly all plain records: they are passed over at the speed of reading, and
    // the records read below are the rest, the last one always among them.
    if (plain_seen) {
      int last_byte = -1;
      const uint64_t line = platform::InputNextPlace(machine, number, last_byte).line;
      std::string_view bytes;
      const uint64_t passed = platform::SkipPlainRecords(machine, number, kRecordShape, &bytes);
      if (passed > 0) {
        plain_seen(bytes, passed, line);
        progress.records += passed;
      }
    } else if (!every_record) {
      progress.records += platform::SkipPlainRecords(machine, number, kRecordShape);
    }
    progress.item = 1;
    ReadIntegerItem(machine, number, record.first_integer);
    const platform::ItemReader::Place first_item = platform::InputItemPlace(machine, number);
    progress.item = 2;
    ReadIntegerItem(machine, number, record.second_integer);
    progress.item = 3;
    ReadStringItem(machine, number, record.icon_path);
    progress.item = 4;
    ReadStringItem(machine, number, record.shortcut_name);
    progress.item = 5;
    ReadStringItem(machine, number, record.command_line);
    progress.item = 6;
    ReadIntegerItem(machine, number, record.last_integer);
    progress.item = 0;
    ++progress.records;
    progress.last_start = first_item.offset;
    if (seen) {
      seen(record, first_item);
    }
  } while (AtEndOfFile(machine, number) == 0);
}

}  // namespace wizard
