#include "wizard/desktop_list.h"

#include <string>

#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/items/item_writer.h"
#include "platform/program_end.h"
#include "wizard/list_reading.h"
#include "wizard/texts.h"

namespace wizard {

using platform::AppendIntegerItem;
using platform::AppendStringItem;
using platform::FileLock;
using platform::InputChanged;
using platform::kAppendMode;
using platform::kDeviceIoError;
using platform::kInputMode;
using platform::kLockWaitMs;
using platform::Machine;

namespace {

constexpr int16_t kListFile = 1;

// The three texts of the new record as a plain record holds them: "ICON","NAME","COMMAND".
std::string QuotedTexts(Machine& machine) {
  std::string texts;
  AppendStringItem(texts, TextOf(machine, WizardText::kIconPath), false);
  AppendStringItem(texts, TextOf(machine, WizardText::kShortcutName), false);
  AppendStringItem(texts, TextOf(machine, WizardText::kCommandLine), false);
  texts.pop_back();  // the comma after the last
  return texts;
}

bool HoldsTheTexts(Machine& machine, const ListRecord& record) {
  return record.command_line == TextOf(machine, WizardText::kCommandLine) &&
         record.shortcut_name == TextOf(machine, WizardText::kShortcutName) &&
         record.icon_path == TextOf(machine, WizardText::kIconPath);
}

// The record that chains on `first_integer`, as it is written but without its CR LF.
std::string NewRecord(Machine& machine, int16_t first_integer) {
  std::string record;
  AppendIntegerItem(record, Add16(first_integer, 100), false);
  AppendIntegerItem(record, Add16(first_integer, 60), false);
  AppendStringItem(record, TextOf(machine, WizardText::kIconPath), false);
  AppendStringItem(record, TextOf(machine, WizardText::kShortcutName), false);
  AppendStringItem(record, TextOf(machine, WizardText::kCommandLine), false);
  AppendIntegerItem(record, 0, true);
  record.resize(record.size() - 2);
  return record;
}

}  // namespace

void WriteShortcut(Machine& machine, const FinishRules& rules, FinishOutcome* outcome) {
  // Another program may replace the list (an editor saving it) or append to it without the lock
  // while it is read: the record must then chain on the new last record, and a reading error
  // may be its record half written, so the list is read again. It is given as long to hold
  // still as a lock is waited for.
  const uint64_t deadline = machine.fs.MonotonicMs() + kLockWaitMs;
  for (;;) {
    // Two wizards finishing at once must not both build on the same last record, nor read a
    // record that the other is half-way through writing: the lock spans the reading and the
    // append.
    const FileLock lock(machine, kListFileName);

    OpenFile(machine, kListFileName, kListFile, kInputMode);
    ListProgress progress;
    uint64_t held_at_line = 0;
    ExactRecordSeen compare;
    if (rules.once) {
      // A plain record holding the three texts holds these bytes: only records that hold them
      // can match, and the fast path leaves those to the exact reading below.
      TrackInputLines(machine, kListFile);
      KeepRecordsHolding(machine, kListFile, QuotedTexts(machine));
      compare = [&](const ListRecord& record, const platform::ItemReader::Place& first_item) {
        if (held_at_line == 0 && HoldsTheTexts(machine, record)) {
          held_at_line = first_item.line;
        }
      };
    }
    bool read_to_end = true;
    try {
      ReadListRecords(machine, kListFile, progress, compare);
    } catch (const InputChanged&) {
      // A program appending without the lock may have been half-way through its record.
      read_to_end = false;
    }
    CloseFile(machine, kListFile);

    if (read_to_end && (held_at_line != 0 || rules.dry_run)) {
      if (outcome != nullptr) {
        outcome->held_at_line = held_at_line;
        outcome->record = held_at_line != 0 ? "" : NewRecord(machine, progress.last.first_integer);
      }
      break;
    }
    if (read_to_end) {
      const int16_t first_integer = progress.last.first_integer;
      OpenFile(machine, kListFileName, kListFile, kAppendMode);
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
