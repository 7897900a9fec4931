// "list" writes the plain records that the reading passes over straight from their bytes. Each one
// must come out as the exact reading of the same record would have it written: the JSON line, the
// values for the columns, and where the next record begins; whatever bytes its texts hold, however
// its integers are written, and in a buffer whose bytes past the records hold anything.
#include "wizard/plain_list_records.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "memory_source.h"
#include "platform/items/item_reader.h"
#include "platform/items/plain_records.h"
#include "wizard/record_json.h"

namespace {

using wizard::ListRecord;

// Records that the plain proof passes, of every kind it passes.
class PlainRecordMaker {
 public:
  explicit PlainRecordMaker(uint64_t seed) : random_(seed) {}

  std::string Record() {
    return Integer() + "," + Integer() + "," + Text() + "," + Text() + "," + Text() + "," +
           Integer() + "\r\n";
  }

 private:
  size_t Below(size_t bound) { return static_cast<size_t>(random_() % bound); }

  // One to five digits and minus signs, five only when the first is no digit 3 to 9; written
  // as this program writes them, or with leading zeros and minus signs anywhere.
  std::string Integer() {
    if (Below(2) == 0) {
      const std::string digits = std::to_string(Below(30000));
      return Below(4) == 0 && digits.size() < 5 ? "-" + digits : digits;
    }
    std::string integer;
    const size_t length = 1 + Below(5);
    for (size_t i = 0; i < length; ++i) {
      integer += "0123456789--"[Below(12)];
    }
    if (length == 5 && integer[0] >= '3') {
      integer[0] = '1';
    }
    return integer;
  }

  // In quotes: mostly what paths and names hold, backslashes among them; or any byte but a
  // quote, a line feed and 26; mostly short, now and then longer than 64 bytes or far longer.
  std::string Text() {
    static const std::string kPathBytes = "ABCXYZabc019 .:_\\\\\\";
    const size_t kind = Below(10);
    const size_t length = kind == 0 ? 40 + Below(60) : kind == 1 ? 2000 + Below(200) : Below(20);
    const bool any_byte = Below(3) == 0;
    std::string text = "\"";
    while (text.size() < length + 1) {
      const char byte =
          any_byte ? static_cast<char>(Below(256)) : kPathBytes[Below(kPathBytes.size())];
      if (byte != '"' && byte != '\n' && byte != 26) {
        text += byte;
      }
    }
    return text + "\"";
  }

  std::mt19937_64 random_;
};

// The record as the exact reading gives it.
ListRecord ReadExactly(const std::string& bytes) {
  MemorySource source(bytes, bytes.size());
  platform::ItemReader reader(source, 4096);
  ListRecord record;
  reader.ReadInteger(record.first_integer);
  reader.ReadInteger(record.second_integer);
  reader.ReadString(record.icon_path);
  reader.ReadString(record.shortcut_name);
  reader.ReadString(record.command_line);
  reader.ReadInteger(record.last_integer);
  return record;
}

TEST(PlainListRecords, EachComesOutAsItsExactReadingWouldHaveIt) {
  for (const uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    PlainRecordMaker maker(seed);
    std::vector<std::string> records;
    std::string list;
    for (int i = 0; i < 4000; ++i) {
      records.push_back(maker.Record());
      list += records.back();
    }
    // Past the records, bytes that would mislead a reading that went on into them.
    const std::string kMisleading = "\",\"\r\n-1\\\x80";
    std::string padded = list + "0,0,\"\",\"\",\"\",0\r\n";
    const size_t records_end = list.size();
    while (padded.size() < records_end + platform::ItemReader::kReadSlack + 64) {
      padded += kMisleading;
    }
    // The generator's records are all plain, or this test would not cover what it claims.
    const platform::PlainRecords::Passed passed = platform::PlainRecords().Skip(
        padded.data(), 0, records_end + 1, wizard::kRecordShape, /*one_line=*/true);
    ASSERT_EQ(passed.records, records.size());

    // Across carries of the line number: 99 to 100, 999 to 1000, 9999 to 10000.
    const uint64_t first_line = 97;
    wizard::LineDigits line(first_line);
    std::vector<char> written(wizard::kPlainRecordJsonMax + 64);
    const char* at = padded.data();
    for (size_t i = 0; i < records.size(); ++i, line.Next()) {
      SCOPED_TRACE("record " + std::to_string(i) + ": " + records[i].substr(0, 80));
      const ListRecord exact = ReadExactly(records[i]);
      char* out = written.data();
      const char* end = wizard::WritePlainRecordJson(at, line, out);
      ASSERT_EQ(end, at + records[i].size());
      ASSERT_EQ(std::string(written.data(), out),
                wizard::RecordJson({first_line + i, exact}) + "\n");

      ListRecord read;
      ASSERT_EQ(wizard::ReadPlainRecord(at, read), end);
      ASSERT_EQ(read.first_integer, exact.first_integer);
      ASSERT_EQ(read.second_integer, exact.second_integer);
      ASSERT_EQ(read.icon_path, exact.icon_path);
      ASSERT_EQ(read.shortcut_name, exact.shortcut_name);
      ASSERT_EQ(read.command_line, exact.command_line);
      ASSERT_EQ(read.last_integer, exact.last_integer);
      at = end;
    }
  }
}

}  // namespace
