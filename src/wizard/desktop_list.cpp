#include "wizard/desktop_list.h"

#include <string>

#include "platform/files/file_append.h"
#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/items/item_writer.h"
#include "platform/program_end.h"
#include "wizard/list_access.h"
#include "wizard/list_reading.h"
#include "wizard/texts.h"

namespace wizard {

using platform::AppendIntegerItem;
using platform::AppendStringItem;
using platform::FileLock;
using platform::InputChanged;
using platform::kAppendMode;
using platform::kInputMode;
using platform::Machine;

namespace {

constexpr int16_t kListFile = 1;

// The new record's six items, chained on `first_integer`, each given to `integer` or `text` with
// whether it is the record's last: the one place that lays the record out.
template <typename Integer, typename Text>
void NewRecordItems(Machine& machine, int16_t first_integer, Integer integer, Text text) {
  integer(Add16(first_integer, 100), false);
  integer(Add16(first_integer, 60), false);
  text(TextOf(machine, WizardText::kIconPath), false);
  text(TextOf(machine, WizardText::kShortcutName), false);
  text(TextOf(machine, WizardText::kCommandLine), false);
  integer(0, true);
}

// The record that chains on `first_integer`, as it is written but without its CR LF.
std::string NewRecord(Machine& machine, int16_t first_integer) {
  std::string record;
  NewRecordItems(
      machine, first_integer,
      [&](int16_t value, bool last) { AppendIntegerItem(record, value, last); },
      [&](const std::string& text, bool last) { AppendStringItem(record, text, last); });
  record.resize(record.size() - 2);
  return record;
}

// The record that chains on `first_integer`, with the line it goes on: the line where the input
// file's stream ends, or the next one when a line end must go first (after neither a line feed
// nor a comma).
ListedRecord NewListedRecord(Machine& machine, int16_t first_integer) {
  ListedRecord listed;
  int16_t* const integers[] = {&listed.record.first_integer, &listed.record.second_integer,
                               &listed.record.last_integer};
  std::string* const texts[] = {&listed.record.icon_path, &listed.record.shortcut_name,
                                &listed.record.command_line};
  int integer_count = 0;
  int text_count = 0;
  NewRecordItems(
      machine, first_integer, [&](int16_t value, bool) { *integers[integer_count++] = value; },
      [&](const std::string& text, bool) { *texts[text_count++] = text; });
  int last_byte = -1;
  listed.line = platform::InputNextPlace(machine, kListFile, last_byte).line;
  if (last_byte != '\n' && last_byte != ',') {
    ++listed.line;
  }
  return listed;
}

}  // namespace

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

void WriteShortcut(Machine& machine, const FinishRules& rules, FinishOutcome* outcome) {
  // The record must chain on the list's last record, even one another program wrote while the
  // list was read: a reading that met a change is made again.
  UntilTheListHoldsStill(machine, [&] {
    // Two wizards finishing at once must not both build on the same last record, nor read a
    // record that the other is half-way through writing: the lock spans the reading and the
    // append.
    const FileLock lock(machine, kListFileName);

    OpenFile(machine, kListFileName, kListFile, kInputMode);
    ListProgress progress;
    uint64_t held_at_line = 0;
    ListedRecord held;
    ExactRecordSeen compare;
    if (rules.tell_record) {
      TrackInputLines(machine, kListFile);
    }
    if (rules.once) {
      // A plain record holding the three texts holds these bytes: only records that hold them
      // can match, and the fast path leaves those to the exact reading below.
      TrackInputLines(machine, kListFile);
      KeepRecordsHolding(machine, kListFile, QuotedTexts(machine));
      compare = [&](const ListRecord& record, const platform::ItemReader::Place& first_item) {
        if (held_at_line == 0 && HoldsTheTexts(machine, record)) {
          held_at_line = first_item.line;
          held = {held_at_line, record};
        }
      };
    }
    try {
      ReadListRecords(machine, kListFile, progress, compare);
    } catch (const InputChanged&) {
      // A program appending without the lock may have been half-way through its record.
      CloseFile(machine, kListFile);
      return false;
    }
    const int16_t first_integer = progress.last.first_integer;
    if (outcome != nullptr && rules.tell_record) {
      outcome->listed = held_at_line != 0 ? held : NewListedRecord(machine, first_integer);
    }
    CloseFile(machine, kListFile);

    if (held_at_line == 0 && rules.dry_run) {
      // A dry run answers whether the append would work: the list must open for writing too.
      if (const int error = OpenListAsFinishWill(machine.fs)) {
        RunTimeError(machine, static_cast<int16_t>(error));
      }
    }
    if (held_at_line != 0 || rules.dry_run) {
      if (outcome != nullptr) {
        outcome->held_at_line = held_at_line;
        outcome->record = held_at_line != 0 ? "" : NewRecord(machine, first_integer);
      }
      return true;
    }
    OpenFile(machine, kListFileName, kListFile, kAppendMode);
    NewRecordItems(
        machine, first_integer,
        [&](int16_t value, bool last) { WriteIntegerItem(machine, kListFile, value, last); },
        [&](const std::string& text, bool last) {
          WriteStringItem(machine, kListFile, text, last);
        });
    // The record reaches the file here, in one write, or the file stays as it was; once in, it
    // must read on from the record it chains on.
    return CloseFileIfUnchanged(machine, kListFile, lock,
                                platform::ChainProof{true, progress.last_start, kRecordShape});
  });
  CloseAllFiles(machine);
  EndProgram(machine);
}

}  // namespace wizard
