// Fuzz target for the item reader: arbitrary bytes read as the finishing step reads the list,
// through buffers and reads of sizes that the input chooses.
//
// What must hold for every input: no crash, no read outside a buffer, an end in finite time,
// only the reader's own errors, texts no longer than the limit, the same items whatever the
// buffer and chunk sizes, and records that read back the same after they are written again.
// Reading with the plain-record fast path before each record must end as reading without it
// does, and every way of proving plain records must prove the same ones.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "memory_source.h"
#include "platform/item_reader.h"
#include "platform/item_writer.h"
#include "platform/plain_records.h"
#include "platform/program_end.h"

namespace {

using platform::ItemKind;
using platform::ItemReader;
using platform::PlainPath;
using platform::PlainRecords;

constexpr ItemKind kShape[] = {ItemKind::kInteger, ItemKind::kInteger, ItemKind::kString,
                               ItemKind::kString,  ItemKind::kString,  ItemKind::kInteger};

struct Record {
  int16_t first = 0, second = 0, last = 0;
  std::string icon, name, command;
  bool operator==(const Record& other) const {
    return first == other.first && second == other.second && last == other.last &&
           icon == other.icon && name == other.name && command == other.command;
  }
};

struct Outcome {
  std::vector<Record> records;
  int16_t error = 0;
  uint64_t consumed = 0;
  bool operator==(const Outcome& other) const {
    return records == other.records && error == other.error && consumed == other.consumed;
  }
};

void Check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

// Six items a record, then the end test, until the end or an error; with the fast path before
// each record when `skip`, whose records count in `skipped`.
Outcome ReadAll(const std::string& bytes, size_t buffer, size_t chunk, bool skip = false,
                uint64_t* skipped = nullptr) {
  MemorySource source(bytes, chunk);
  ItemReader reader(source, buffer);
  Outcome outcome;
  try {
    do {
      if (skip) {
        *skipped += reader.SkipPlainRecords(kShape);
      }
      Record record;
      reader.ReadInteger(record.first);
      reader.ReadInteger(record.second);
      reader.ReadString(record.icon);
      reader.ReadString(record.name);
      reader.ReadString(record.command);
      reader.ReadInteger(record.last);
      outcome.records.push_back(record);
    } while (!reader.AtEnd());
  } catch (const ReaderFailure& failure) {
    outcome.error = failure.number;
  }
  outcome.consumed = reader.Consumed();
  Check(outcome.consumed <= source.Given() && source.Given() <= bytes.size());
  Check(outcome.error == 0 || outcome.error == platform::kOverflow ||
        outcome.error == platform::kOutOfStringSpace ||
        outcome.error == platform::kInputPastEndOfFile);
  for (const Record& record : outcome.records) {
    for (const std::string* text : {&record.icon, &record.name, &record.command}) {
      Check(text->size() <= ItemReader::kMaxTextLength);
    }
  }
  return outcome;
}

bool Writable(const Record& record) {
  for (const std::string* text : {&record.icon, &record.name, &record.command}) {
    if (text->find('"') != std::string::npos) {
      return false;  // a quote would end the written text early
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) {
    return 0;
  }
  const size_t buffer = 1 + data[0] % 64;
  const size_t chunk = 1 + data[1] % 97;
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const Outcome small = ReadAll(bytes, buffer, chunk);
  const Outcome whole = ReadAll(bytes, 1 << 16, 1 << 16);
  Check(small == whole);

  // The fast path passes over records instead of reading them: the count, the end and the error
  // must be the same, and the last record too when the list reads to its end.
  for (const auto& [fast_buffer, fast_chunk] : {std::pair{buffer, chunk}, {1 << 16, 1 << 16}}) {
    uint64_t skipped = 0;
    const Outcome fast = ReadAll(bytes, fast_buffer, fast_chunk, true, &skipped);
    Check(fast.records.size() + skipped == whole.records.size() && fast.error == whole.error &&
          fast.consumed == whole.consumed);
    Check(whole.error != 0 || whole.records.back() == fast.records.back());
  }
  const std::string stream = bytes.substr(0, bytes.find('\x1A'));
  const PlainRecords::Passed words =
      PlainRecords(PlainPath::kPortable).Skip(stream.data(), 0, stream.size(), kShape);
  for (const PlainPath path : {PlainPath::kSse2, PlainPath::kAvx2, PlainPath::kAvx512}) {
    if (platform::PlainPathAvailable(path)) {
      const PlainRecords::Passed passed =
          PlainRecords(path).Skip(stream.data(), 0, stream.size(), kShape);
      Check(passed.end == words.end && passed.records == words.records &&
            passed.by_blocks == words.by_blocks);
    }
  }

  std::string written;
  std::vector<Record> kept;
  for (const Record& record : whole.records) {
    if (Writable(record)) {
      platform::AppendIntegerItem(written, record.first, false);
      platform::AppendIntegerItem(written, record.second, false);
      platform::AppendStringItem(written, record.icon, false);
      platform::AppendStringItem(written, record.name, false);
      platform::AppendStringItem(written, record.command, false);
      platform::AppendIntegerItem(written, record.last, true);
      kept.push_back(record);
    }
  }
  if (!kept.empty()) {
    const Outcome again = ReadAll(written, buffer, chunk);
    Check(again.error == 0 && again.records == kept && again.consumed == written.size());
  }
  return 0;
}
