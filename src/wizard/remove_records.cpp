#include "wizard/remove_records.h"

#include <iostream>

#include "platform/files/file_lock.h"
#include "platform/files/file_replace.h"
#include "platform/files/files.h"
#include "platform/items/code_page_437.h"
#include "platform/machine.h"
#include "platform/null_host.h"
#include "platform/program_end.h"
#include "wizard/desktop_list.h"
#include "wizard/error_line.h"
#include "wizard/list_reading.h"
#include "wizard/list_records.h"
#include "wizard/pages.h"
#include "wizard/startup.h"
#include "wizard/texts.h"

namespace wizard {

using platform::Machine;

namespace {

constexpr int16_t kListFile = 1;
constexpr int kUsageStatus = 2;

// One reading of the list under the lock, and the replacement when records go. False when
// another program changed the list meanwhile: it is read again.
bool RemoveOnce(Machine& machine, bool dry_run, RemoveOutcome& outcome) {
  const platform::FileLock lock(machine, kListFileName);
  platform::OpenFile(machine, kListFileName, kListFile, platform::kInputMode);
  platform::TrackInputLines(machine, kListFile);
  platform::KeepRecordsHolding(machine, kListFile, QuotedTexts(machine));
  outcome.removed.clear();
  std::vector<platform::ByteRange> cuts;
  ListProgress progress;
  try {
    ReadListRecords(machine, kListFile, progress,
                    [&](const ListRecord& record, const platform::ItemReader::Place& first_item) {
                      if (!HoldsTheTexts(machine, record)) {
                        return;
                      }
                      // From its first item up to the next record's blanks: its separator and
                      // line end go with it.
                      int last_byte = -1;
                      const uint64_t end =
                          platform::InputNextPlace(machine, kListFile, last_byte).offset;
                      cuts.push_back({first_item.offset, end});
                      outcome.removed.push_back({first_item.line, record});
                    });
  } catch (const platform::InputChanged&) {
    platform::CloseFile(machine, kListFile);
    return false;
  }
  platform::CloseFile(machine, kListFile);
  if (cuts.empty() || dry_run) {
    return true;
  }
  const platform::AppendGuard guard{kListFileName, machine.files.last_input_end};
  struct stat read_file {};
  read_file.st_dev = guard.expected.device;
  read_file.st_ino = guard.expected.inode;
  if (!lock.Holds(read_file)) {
    return false;  // replaced between the lock and the reading
  }
  const int result = platform::ReplaceWithout(machine.fs, kListFileName, cuts, guard);
  if (result == platform::kFileChanged) {
    return false;
  }
  if (result == platform::kOwnerNotKept) {
    platform::RunTimeError(machine, platform::kPathFileAccessError);
  }
  if (result != 0) {
    platform::RunTimeError(machine, platform::ErrorForErrno(result));
  }
  return true;
}

}  // namespace

std::optional<ShortcutTexts> ListBytesFromUtf8(const ShortcutTexts& typed, std::string& refusal) {
  const struct {
    const char* option;
    const std::string& text;
  } fields[] = {{"--command", typed.command_line},
                {"--name", typed.shortcut_name},
                {"--icon", typed.icon_path}};
  std::string bytes[3];
  for (int i = 0; i < 3; ++i) {
    std::optional<std::string> mapped = platform::CodePage437FromUtf8(fields[i].text);
    if (!mapped) {
      refusal = std::string(fields[i].option) +
                ": holds a character that no byte of the list shows (code page 437), or is no "
                "UTF-8";
      return std::nullopt;
    }
    bytes[i] = std::move(*mapped);
  }
  return ShortcutTexts{bytes[0], bytes[1], bytes[2]};
}

int RemoveShortcuts(platform::Host& host, const ShortcutTexts& texts, bool dry_run,
                    RemoveOutcome& outcome, platform::FileSystem& fs) {
  return RunProgram(host, fs, [&](Machine& machine) {
    TextOf(machine, WizardText::kCommandLine) = texts.command_line;
    TextOf(machine, WizardText::kShortcutName) = texts.shortcut_name;
    TextOf(machine, WizardText::kIconPath) = texts.icon_path;
    ApplyDefaultIcon(TextOf(machine, WizardText::kIconPath));
    UntilTheListHoldsStill(machine, [&] { return RemoveOnce(machine, dry_run, outcome); });
    platform::CloseAllFiles(machine);
  });
}

int RunRemoveCommand(std::string_view program, const ShortcutTexts& typed, bool dry_run,
                     bool json) {
  std::string refusal;
  const std::optional<ShortcutTexts> texts = ListBytesFromUtf8(typed, refusal);
  if (!texts) {
    std::cerr << program << ": " << refusal << ". Nothing was written.\n" << std::flush;
    return kUsageStatus;
  }
  platform::NullHost host;
  RemoveOutcome outcome;
  const int status = WithListErrorLine(program, RemoveShortcuts(host, *texts, dry_run, outcome));
  if (status != 0) {
    return status;
  }
  if (json) {
    std::cout << ChangeJson(!outcome.removed.empty(), ListPath(), outcome.removed) << '\n';
  } else if (dry_run && !outcome.removed.empty()) {
    std::cout << RecordColumnTitles() << '\n';
    for (const ListedRecord& listed : outcome.removed) {
      std::cout << RecordColumns(listed) << '\n';
    }
  }
  std::cout << std::flush;
  if (outcome.removed.empty()) {
    std::cerr << program << ": " << ListPath()
              << ": no record holds this shortcut; nothing was written\n"
              << std::flush;
  }
  return 0;
}

}  // namespace wizard
