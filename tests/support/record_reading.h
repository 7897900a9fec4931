// A list read record by record as the finishing step reads it, from memory: the items of a record
// shape, then the end test, until the end or an error, with the plain-record fast path tried
// before each record when asked. The plain-record tests and the fuzz target compare the two ways
// of reading through this one loop, so that both hold the same reading to account.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "memory_source.h"
#include "platform/items/item_reader.h"
#include "platform/items/plain_records.h"

// The plain-record paths that this build and this machine run, the portable one first.
inline std::vector<platform::PlainPath> AvailablePlainPaths() {
  std::vector<platform::PlainPath> paths;
  for (const platform::PlainPath path : platform::kPlainPaths) {
    if (platform::PlainPathAvailable(path)) {
      paths.push_back(path);
    }
  }
  return paths;
}

struct RecordItems {
  std::vector<int16_t> integers;
  std::vector<std::string> texts;
  bool operator==(const RecordItems&) const = default;
};

struct ListReading {
  std::vector<RecordItems> records;  // read item by item, in order
  std::vector<uint64_t> places;      // each one's place in the list, counting those passed over
  RecordItems unfinished;            // as far as the record that failed was read; empty otherwise
  uint64_t passed = 0;               // records the fast path passed over instead
  int16_t error = 0;                 // the reader's failure, 0 at the end of the list
  uint64_t consumed = 0;             // bytes the reader took
  uint64_t given = 0;                // bytes the source gave it
};

// `buffer` is the reader's buffer size, `chunk` the most one read of the source gives.
inline ListReading ReadRecords(const std::string& bytes, platform::RecordShape shape, size_t buffer,
                               size_t chunk, bool fast_path) {
  MemorySource source(bytes, chunk);
  platform::ItemReader reader(source, buffer);
  ListReading reading;
  RecordItems record;
  try {
    do {
      if (fast_path) {
        reading.passed += reader.SkipPlainRecords(shape);
      }
      record = {};
      // Each item is in the record before it is read, so that a failure shows how far it got.
      for (const platform::ItemKind kind : shape) {
        if (kind == platform::ItemKind::kInteger) {
          record.integers.push_back(0);
          reader.ReadInteger(record.integers.back());
        } else {
          record.texts.emplace_back();
          reader.ReadString(record.texts.back());
        }
      }
      reading.places.push_back(reading.passed + reading.records.size());
      reading.records.push_back(std::move(record));
      record = {};
    } while (!reader.AtEnd());
  } catch (const ReaderFailure& failure) {
    reading.error = failure.number;
    reading.unfinished = std::move(record);
  }
  reading.consumed = reader.Consumed();
  reading.given = source.Given();
  return reading;
}
