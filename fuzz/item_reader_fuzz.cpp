// Fuzz target for the item reader: arbitrary bytes read as the finishing step reads the list,
// through buffers and reads of sizes that the input chooses.
//
// What must hold for every input: no crash, no read outside a buffer, an end in finite time,
// only the reader's own errors, texts no longer than the limit, the same items whatever the
// buffer and chunk sizes, and records that read back the same after they are written again.
// Reading with the plain-record fast path before each record must end as reading without it
// does, and every way of proving plain records must prove the same ones. Each record proved one
// line must come out of "list --json", written straight from its bytes, as from its exact reading.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/items/item_reader.h"
#include "platform/items/item_writer.h"
#include "platform/items/plain_records.h"
#include "platform/program_end.h"
#include "record_reading.h"
#include "wizard/plain_list_records.h"
#include "wizard/record_json.h"

namespace {

using platform::ItemKind;
using platform::ItemReader;
using platform::PlainPath;
using platform::PlainRecords;

constexpr ItemKind kShape[] = {ItemKind::kInteger, ItemKind::kInteger, ItemKind::kString,
                               ItemKind::kString,  ItemKind::kString,  ItemKind::kInteger};

void Check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

// The list read with the fast path before each record when `fast_path`; every reading must take
// no more than it was given, fail only with the reader's own errors and keep texts to the limit.
ListReading ReadAll(const std::string& bytes, size_t buffer, size_t chunk, bool fast_path = false) {
  ListReading reading = ReadRecords(bytes, kShape, buffer, chunk, fast_path);
  Check(reading.consumed <= reading.given && reading.given <= bytes.size());
  Check(reading.error == 0 || reading.error == platform::kOverflow ||
        reading.error == platform::kOutOfStringSpace ||
        reading.error == platform::kInputPastEndOfFile);
  for (const RecordItems& record : reading.records) {
    for (const std::string& text : record.texts) {
      Check(text.size() <= ItemReader::kMaxTextLength);
    }
  }
  return reading;
}

bool SameReading(const ListReading& one, const ListReading& other) {
  return one.records == other.records && one.error == other.error && one.consumed == other.consumed;
}

bool Writable(const RecordItems& record) {
  for (const std::string& text : record.texts) {
    if (text.find('"') != std::string::npos) {
      return false;  // a quote would end the written text early
    }
  }
  return true;
}

void AppendRecord(std::string& out, const RecordItems& record) {
  size_t integer = 0, text = 0;
  for (size_t item = 0; item < std::size(kShape); ++item) {
    const bool last = item + 1 == std::size(kShape);
    if (kShape[item] == ItemKind::kInteger) {
      platform::AppendIntegerItem(out, record.integers[integer++], last);
    } else {
      platform::AppendStringItem(out, record.texts[text++], last);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) {
    return 0;
  }
  const size_t buffer = 1 + data[0] % 64;
  const size_t chunk = 1 + data[1] % 97;
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const ListReading small = ReadAll(bytes, buffer, chunk);
  const ListReading whole = ReadAll(bytes, 1 << 16, 1 << 16);
  Check(SameReading(small, whole));

  // The fast path passes over records instead of reading them: the count, the end and the error
  // must be the same, and the last record too when the list reads to its end.
  for (const auto& [fast_buffer, fast_chunk] : {std::pair{buffer, chunk}, {1 << 16, 1 << 16}}) {
    const ListReading fast = ReadAll(bytes, fast_buffer, fast_chunk, true);
    Check(fast.records.size() + fast.passed == whole.records.size() && fast.error == whole.error &&
          fast.consumed == whole.consumed);
    Check(whole.error != 0 || whole.records.back() == fast.records.back());
    // What it did read is what the reading without it read at the same place.
    for (size_t i = 0; i < fast.records.size(); ++i) {
      Check(fast.places[i] < whole.records.size() &&
            whole.records[fast.places[i]] == fast.records[i]);
    }
  }
  const std::string stream = bytes.substr(0, bytes.find('\x1A'));
  for (const bool one_line : {false, true}) {
    const PlainRecords::Passed words =
        PlainRecords(PlainPath::kPortable).Skip(stream.data(), 0, stream.size(), kShape, one_line);
    for (const PlainPath path : AvailablePlainPaths()) {
      const PlainRecords::Passed passed =
          PlainRecords(path).Skip(stream.data(), 0, stream.size(), kShape, one_line);
      Check(passed.end == words.end && passed.records == words.records &&
            passed.by_blocks == words.by_blocks);
    }
    // Records passed as one line each hold one line feed, at their end.
    Check(!one_line || static_cast<uint64_t>(std::count(stream.begin(), stream.begin() + words.end,
                                                        '\n')) == words.records);
  }

  // The records that the reading of "list" passes over, from the start, each on its own line.
  const PlainRecords::Passed lines =
      PlainRecords().Skip(stream.data(), 0, stream.size(), kShape, /*one_line=*/true);
  const std::string padded = stream + std::string(ItemReader::kReadSlack, '"');
  std::string json(wizard::kPlainRecordJsonMax, '\0');
  const char* at = padded.data();
  wizard::LineDigits line(1);
  for (uint64_t i = 0; i < lines.records; ++i, line.Next()) {
    const RecordItems& exact = whole.records[i];
    const wizard::ListRecord record{exact.integers[0], exact.integers[1], exact.texts[0],
                                    exact.texts[1],    exact.texts[2],    exact.integers[2]};
    char* out = json.data();
    at = wizard::WritePlainRecordJson(at, line, out);
    Check(std::string_view(json.data(), static_cast<size_t>(out - json.data())) ==
          wizard::RecordJson({i + 1, record}) + "\n");
  }
  Check(at == padded.data() + lines.end);

  std::string written;
  std::vector<RecordItems> kept;
  for (const RecordItems& record : whole.records) {
    if (Writable(record)) {
      AppendRecord(written, record);
      kept.push_back(record);
    }
  }
  if (!kept.empty()) {
    const ListReading again = ReadAll(written, buffer, chunk);
    Check(again.error == 0 && again.records == kept && again.consumed == written.size());
  }
  return 0;
}
