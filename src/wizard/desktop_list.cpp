#include "wizard/desktop_list.h"

#include <string>

#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/program_end.h"
#include "wizard/texts.h"

namespace wizard {

using platform::FileLock;
using platform::InputChanged;
using platform::ItemKind;
using platform::kAppendMode;
using platform::kDeviceIoError;
using platform::kInputMode;
using platform::kLockWaitMs;
using platform::Machine;

namespace {

const std::string kListName = "desktop";
constexpr int16_t kListFile = 1;
constexpr ItemKind kRecordShape[] = {ItemKind::kInteger, ItemKind::kInteger, ItemKind::kString,
                                     ItemKind::kString,  ItemKind::kString,  ItemKind::kInteger};

// 16-bit sums wrap around without an error.
int16_t Add16(int16_t value, int16_t step) {
  return static_cast<int16_t>(static_cast<uint16_t>(value) + static_cast<uint16_t>(step));
}

}  // namespace

void WriteShortcut(Machine& machine) {
  // Another program may replace the list (an editor saving it) or append to it without the lock
  // while it is read: the record must then chain on the new last record, and a reading error
  // may be its record half written, so the list is read again. It is given as long to hold
  // still as a lock is waited for.
  const uint64_t deadline = machine.fs.MonotonicMs() + kLockWaitMs;
  for (;;) {
    // Two wizards finishing at once must not both build on the same last record, nor read a
    // record that the other is half-way through writing: the lock spans the reading and the
    // append.
    const FileLock lock(machine, kListName);

    OpenFile(machine, kListName, kListFile, kInputMode);
    // Every record overwrites these; after the last one they hold it.
    int16_t first_integer = 0, second_integer = 0, last_integer = 0;
    std::string icon_path, shortcut_name, command_line;
    bool read_to_end = true;
    try {
      do {
        // A long list is nearly all plain records: they are passed over at the speed of
        // reading, and the records read below are the rest, the last one always among them.
        SkipPlainRecords(machine, kListFile, kRecordShape);
        ReadIntegerItem(machine, kListFile, first_integer);
        ReadIntegerItem(machine, kListFile, second_integer);
        ReadStringItem(machine, kListFile, icon_path);
        ReadStringItem(machine, kListFile, shortcut_name);
        ReadStringItem(machine, kListFile, command_line);
        ReadIntegerItem(machine, kListFile, last_integer);
      } while (AtEndOfFile(machine, kListFile) == 0);
    } catch (const InputChanged&) {
      // A program appending without the lock may have been half-way through its record.
      read_to_end = false;
    }
    CloseFile(machine, kListFile);

    if (read_to_end) {
      OpenFile(machine, kListName, kListFile, kAppendMode);
      WriteIntegerItem(machine, kListFile, Add16(first_integer, 100), false);
      WriteIntegerItem(machine, kListFile, Add16(first_integer, 60), false);
      WriteStringItem(machine, kListFile, TextOf(machine, WizardText::kIconPath), false);
      WriteStringItem(machine, kListFile, TextOf(machine, WizardText::kShortcutName), false);
      WriteStringItem(machine, kListFile, TextOf(machine, WizardText::kCommandLine), false);
      WriteIntegerItem(machine, kListFile, 0, true);
      // The record reaches the file here, in one write, or the file stays as it was.
      if (CloseFileIfUnchanged(machine, kListFile, lock)) {
        break;
      }
    }
    if (machine.fs.MonotonicMs() >= deadline) {
      RunTimeError(machine, kDeviceIoError);
    }
  }
  CloseAllFiles(machine);
  EndProgram(machine);
}

}  // namespace wizard
