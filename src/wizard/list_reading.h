// The reading pass over the list file that "Finish", "add --once" and "check" share: record by
// record to the end, the plain records passed over fast, every other one read item by item.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace wizard {

// The list's file name, in the current directory.
inline constexpr const char* kListFileName = "desktop";

// 16-bit sums wrap around without an error: the new record's integers are the last record's
// first plus 100 and plus 60.
inline int16_t Add16(int16_t value, int16_t step) {
  return static_cast<int16_t>(static_cast<uint16_t>(value) + static_cast<uint16_t>(step));
}

// One record of the list: two integers, three texts and an integer.
struct ListRecord {
  int16_t first_integer = 0, second_integer = 0;
  std::string icon_path, shortcut_name, command_line;
  int16_t last_integer = 0;
};

// The record's shape, as the fast path proves it.
inline constexpr platform::ItemKind kRecordShape[] = {
    platform::ItemKind::kInteger, platform::ItemKind::kInteger, platform::ItemKind::kString,
    platform::ItemKind::kString,  platform::ItemKind::kString,  platform::ItemKind::kInteger};
inline constexpr int kRecordItems = 6;

// How far a reading got; after a failed read, where it failed.
struct ListProgress {
  uint64_t records = 0;  // records read whole
  int item = 0;          // the item of the next record being read, 1 to 6; 0 between records
  ListRecord last;       // the last record read whole
  // Where that record begins, in bytes from the list's start.
  uint64_t last_start = 0;
};

// Called for each record read item by item (never for a plain record passed over), with the
// place of its first item.
using ExactRecordSeen =
    std::function<void(const ListRecord& record, const platform::ItemReader::Place& first_item)>;

// Called for the plain records passed over at once: their bytes (ItemReader::SkipPlainRecords
// tells how far past them may be read), how many, and the line of the first. In a reading that
// tracks lines each of them is one line, ended by CR LF.
using PlainRecordsSeen =
    std::function<void(std::string_view bytes, uint64_t records, uint64_t first_line)>;

// Reads the input file `number`, open from its start, record by record until its end. A read that
// fails ends the run (or throws InputChanged) as the file services do; `progress` then says how
// far it got. With `every_record` no plain record is passed over: `seen` gets them all; else
// `plain_seen`, when given, gets those passed over.
void ReadListRecords(platform::Machine& machine, int16_t number, ListProgress& progress,
                     const ExactRecordSeen& seen = nullptr, bool every_record = false,
                     const PlainRecordsSeen& plain_seen = nullptr);

// Runs `attempt`, one reading of the list under its lock, until it returns true. Another program
// may replace the list (an editor saving it) or append to it without the lock while it is read:
// a reading that meets the change, which may be its record half written, is made again. The list
// is given as long to hold still as a lock is waited for; then the run ends with "Device I/O
// error".
template <typename Attempt>
void UntilTheListHoldsStill(platform::Machine& machine, Attempt attempt) {
  const uint64_t deadline = machine.fs.MonotonicMs() + platform::kLockWaitMs;
  while (!attempt()) {
    if (machine.fs.MonotonicMs() >= deadline) {
      platform::RunTimeError(machine, platform::kDeviceIoError);
    }
  }
}

}  // namespace wizard
