// The plain-record fast path against the exact reading: every record it passes over must read,
// by the item reader's own rules, without an error and end where the next begins; reading with
// it must give what reading without it gives, on random lists, hostile changes to them, the
// fuzzer's corpus and plain noise; and every way of proving (AVX2, SSE2, words) must agree.
#include "platform/items/plain_records.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "memory_source.h"
#include "platform/items/item_reader.h"
#include "platform/program_end.h"
#include "record_reading.h"

namespace {

using platform::ItemKind;
using platform::ItemReader;
using platform::PlainPath;
using platform::PlainRecords;
using platform::RecordShape;

constexpr ItemKind I = ItemKind::kInteger;
constexpr ItemKind S = ItemKind::kString;
const std::vector<ItemKind> kListShape = {I, I, S, S, S, I};

// Lists of records, plain or nearly so, and hostile changes to them.
class Lists {
 public:
  explicit Lists(uint64_t seed, bool long_texts = true) : random_(seed), long_texts_(long_texts) {}

  size_t Below(size_t bound) { return static_cast<size_t>(random_() % bound); }
  bool OneIn(size_t odds) { return Below(odds) == 0; }

  // Mostly what the program writes; now and then what reads well but is not plain, or reads
  // with an overflow.
  std::string Integer(bool plain_only) {
    if (!plain_only && OneIn(8)) {
      static const std::vector<std::string> kOdd = {
          "30000", "32767", "-32768", "32768", "99999", "123456", "000001", "-",    "1-2",
          "--",    "+5",    " 7",     "7 ",    "1e3",   "&H10",   "1.5",    "12ab", ""};
      return kOdd[Below(kOdd.size())];
    }
    const std::string digits = std::to_string(Below(5) == 0 ? Below(30000) : Below(1000));
    return OneIn(5) && digits.size() < 5 ? "-" + digits : digits;
  }

  // Any bytes but a quote and 26, many of them the ones that separate items; mostly short, now
  // and then about as long as a text may be, or one byte longer unless `plain_only`.
  std::string Text(bool plain_only) {
    static const std::string kBytes = std::string("ab ,\r\n09-\\.") + '\0' + "\x7F\xFF";
    size_t length = Below(24);
    if (OneIn(10)) {
      length = 40 + Below(200);
    }
    if (long_texts_ && OneIn(400)) {
      static const std::array<size_t, 5> kLong = {32100, 32200, 32766, 32767, 32768};
      length = kLong[Below(kLong.size() - (plain_only ? 1 : 0))];
    }
    std::string text;
    for (size_t i = 0; i < length; ++i) {
      text += OneIn(3) ? kBytes[Below(kBytes.size())] : static_cast<char>('A' + Below(26));
    }
    return text;
  }

  std::string Record(RecordShape shape, bool plain_only) {
    std::string record;
    for (size_t item = 0; item < shape.size(); ++item) {
      record += shape[item] == I ? Integer(plain_only) : '"' + Text(plain_only) + '"';
      record += item + 1 < shape.size() ? "," : "\r\n";
    }
    return record;
  }

  std::string List(RecordShape shape, size_t records, bool plain_only,
                   std::string* last = nullptr) {
    std::string list, record;
    for (size_t i = 0; i < records; ++i) {
      record = Record(shape, plain_only);
      list += record;
    }
    if (last != nullptr) {
      *last = record;
    }
    return list;
  }

  // One to three bytes replaced, put in or taken out, mostly the bytes the rules turn on.
  std::string Mutate(std::string bytes) {
    static const std::string kHostile = std::string("\",\r\n -0539a+&.") + '\0' + '\x1A';
    for (size_t edit = 1 + Below(3); edit > 0 && !bytes.empty(); --edit) {
      const size_t at = Below(bytes.size());
      const char byte = kHostile[Below(kHostile.size())];
      switch (Below(3)) {
        case 0:
          bytes[at] = byte;
          break;
        case 1:
          bytes.insert(at, 1, byte);
          break;
        default:
          bytes.erase(at, 1);
      }
    }
    return bytes;
  }

  std::string Noise(size_t length) {
    static const std::string kBytes = "\",\r\n -0123456789ab";
    std::string bytes;
    for (size_t i = 0; i < length; ++i) {
      bytes += kBytes[Below(kBytes.size())];
    }
    return bytes;
  }

 private:
  std::mt19937_64 random_;
  bool long_texts_;
};

// The fuzzer's seeds: their first two bytes choose its sizes, the rest is the list.
std::vector<std::string> CorpusLists() {
  std::vector<std::string> lists;
  for (const auto& entry : std::filesystem::directory_iterator(SOURCE_DIR "/fuzz/corpus")) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    lists.push_back(bytes.str().size() > 2 ? bytes.str().substr(2) : "");
  }
  return lists;
}

struct Outcome {
  uint64_t records = 0;  // read or passed over
  RecordItems last;      // the last record read, as far as it was read
  int16_t error = 0;
  uint64_t consumed = 0;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << "records " << outcome.records << ", error " << outcome.error << ", consumed "
             << outcome.consumed << ", last record of " << outcome.last.integers.size()
             << " integers and " << outcome.last.texts.size() << " texts";
}

// Reads the list as the finishing step does, with the fast path before each record when `skip`.
// `skipped` counts what it passed over.
Outcome ReadList(const std::string& bytes, RecordShape shape, size_t buffer, size_t chunk,
                 bool skip, uint64_t* skipped = nullptr) {
  const ListReading reading = ReadRecords(bytes, shape, buffer, chunk, skip);
  if (skipped != nullptr) {
    *skipped += reading.passed;
  }
  Outcome outcome;
  outcome.records = reading.passed + reading.records.size();
  if (reading.error != 0) {
    outcome.last = reading.unfinished;
  } else if (!reading.records.empty()) {
    outcome.last = reading.records.back();
  }
  outcome.error = reading.error;
  outcome.consumed = reading.consumed;
  return outcome;
}

// Inputs of every kind for one shape: plain lists, lists with odd items, hostile changes to
// both, the corpus, and noise.
std::vector<std::string> Inputs(Lists& lists, RecordShape shape) {
  std::vector<std::string> inputs = CorpusLists();
  for (int i = 0; i < 30; ++i) {
    const std::string plain = lists.List(shape, 1 + lists.Below(60), true);
    inputs.push_back(plain);
    inputs.push_back(lists.Mutate(plain));
    inputs.push_back(lists.List(shape, 1 + lists.Below(60), false));
    inputs.push_back(lists.Mutate(inputs.back()));
    inputs.push_back(lists.Noise(lists.Below(300)));
  }
  return inputs;
}

TEST(PlainRecords, ReadingWithTheFastPathGivesWhatReadingWithoutItGives) {
  Lists lists(14);
  const std::vector<std::vector<ItemKind>> shapes = {kListShape, {S, I}, {I}, {S, S, I, S}};
  const std::vector<std::pair<size_t, size_t>> sizes = {
      {256 * 1024, 256 * 1024}, {64 * 1024, 4096}, {64 * 1024, 7}, {300, 300}, {70, 13}, {1, 1}};
  uint64_t skipped = 0;
  for (const auto& shape : shapes) {
    for (const std::string& input : Inputs(lists, shape)) {
      for (const auto& [buffer, chunk] : sizes) {
        ASSERT_EQ(ReadList(input, shape, buffer, chunk, true, &skipped),
                  ReadList(input, shape, buffer, chunk, false))
            << "input of " << input.size() << " bytes, buffer " << buffer << ", chunk " << chunk;
      }
    }
  }
  EXPECT_GT(skipped, 10000u);  // the fast path did pass over records
}

// The records that `plain` says lie plain from `begin` must read by the exact rules without an
// error, the end test false after each, and end where it says.
void ExpectExactReadingAgrees(const std::string& bytes, size_t begin, RecordShape shape,
                              const PlainRecords::Passed& passed) {
  MemorySource source(bytes.substr(begin), 1 << 20);
  ItemReader reader(source, 1 << 20);
  try {
    for (uint64_t record = 0; record < passed.records; ++record) {
      int16_t integer = 0;
      std::string text;
      for (const ItemKind kind : shape) {
        if (kind == I) {
          reader.ReadInteger(integer);
        } else {
          reader.ReadString(text);
        }
      }
      ASSERT_FALSE(reader.AtEnd()) << "record " << record << " was the last";
    }
  } catch (const ReaderFailure& failure) {
    FAIL() << "a record passed over fails with error " << failure.number;
  }
  EXPECT_EQ(begin + reader.Consumed(), passed.end);
}

// The bytes at an offset from 64, so that blocks and records meet in every way.
class Placed {
 public:
  Placed(const std::string& bytes, size_t offset)
      : storage_(new char[bytes.size() + 128]), bytes_(Aligned() + offset), size_(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), bytes_);
  }
  const char* bytes() const { return bytes_; }
  size_t size() const { return size_; }

 private:
  char* Aligned() {
    const auto address = reinterpret_cast<uintptr_t>(storage_.get());
    return storage_.get() + (64 - address % 64) % 64;
  }
  std::unique_ptr<char[]> storage_;
  char* bytes_;
  size_t size_;
};

TEST(PlainRecords, EveryPathProvesOnlyWhatTheExactReadingReadsAndAllAgree) {
  Lists lists(1414);
  for (const auto& shape : std::vector<std::vector<ItemKind>>{kListShape, {I, S}}) {
    for (std::string input : Inputs(lists, shape)) {
      // Byte 26 never reaches the fast path: the reader's buffer ends before it.
      std::replace(input.begin(), input.end(), '\x1A', 'z');
      const Placed placed(input, lists.Below(64));
      for (const size_t begin : {size_t{0}, input.find('\n') + 1}) {
        if (begin > input.size()) {
          continue;
        }
        for (const bool one_line : {false, true}) {
          const PlainRecords::Passed expected =
              PlainRecords(PlainPath::kPortable)
                  .Skip(placed.bytes(), begin, placed.size(), shape, one_line);
          ExpectExactReadingAgrees(input, begin, shape, expected);
          if (one_line) {
            // One line each: as many line feeds as records, the last one ending the last record.
            ASSERT_EQ(std::count(input.begin() + static_cast<std::ptrdiff_t>(begin),
                                 input.begin() + static_cast<std::ptrdiff_t>(expected.end), '\n'),
                      static_cast<std::ptrdiff_t>(expected.records));
          }
          for (const PlainPath path : AvailablePlainPaths()) {
            const PlainRecords::Passed passed =
                PlainRecords(path).Skip(placed.bytes(), begin, placed.size(), shape, one_line);
            ASSERT_EQ(passed.end, expected.end) << "path " << static_cast<int>(path);
            ASSERT_EQ(passed.records, expected.records) << "path " << static_cast<int>(path);
          }
        }
      }
    }
  }
}

TEST(PlainRecords, PassesOverWholePlainListsButTheirLastRecord) {
  Lists lists(7);
  std::vector<ItemKind> long_shape(17, S);  // longer than the blocks take: one record at a time
  long_shape.back() = I;
  for (const auto& shape : std::vector<std::vector<ItemKind>>{kListShape, {I}, {S}, long_shape}) {
    for (int trial = 0; trial < 20; ++trial) {
      const size_t records = 2 + lists.Below(300);
      std::string last;
      const std::string list = lists.List(shape, records, true, &last);
      const Placed placed(list, lists.Below(64));
      for (const PlainPath path : AvailablePlainPaths()) {
        const PlainRecords::Passed passed =
            PlainRecords(path).Skip(placed.bytes(), 0, placed.size(), shape);
        EXPECT_EQ(passed.records, records - 1) << "path " << static_cast<int>(path);
        EXPECT_EQ(passed.end, list.size() - last.size()) << "path " << static_cast<int>(path);
      }
    }
  }
}

// The block proof must carry the load: on plain lists of short texts it proves every record but
// those near the end, where the blocks end.
TEST(PlainRecords, BlocksProvePlainListsToTheirLastBlocks) {
  Lists lists(77, false);
  for (const auto& shape : std::vector<std::vector<ItemKind>>{kListShape, {S, I}, {I}}) {
    for (int trial = 0; trial < 40; ++trial) {
      const size_t records = 2 + lists.Below(400);
      const std::string list = lists.List(shape, records, true);
      // Whole blocks end before the last byte; the last two may lie in the last 127 bytes.
      size_t near_end = 0;
      for (size_t at = list.size() - 1; at-- > 0 && at + 160 >= list.size();) {
        near_end += list[at] == '\n' ? 1 : 0;
      }
      const Placed placed(list, lists.Below(64));
      for (const PlainPath path : AvailablePlainPaths()) {
        const PlainRecords::Passed passed =
            PlainRecords(path).Skip(placed.bytes(), 0, placed.size(), shape);
        EXPECT_EQ(passed.records, records - 1);
        EXPECT_GE(passed.by_blocks + near_end, records - 1) << "path " << static_cast<int>(path);
      }
    }
  }
}

TEST(PlainRecords, StopsAtTheFirstRecordThatIsNotPlain) {
  // A record, and how many records the fast path passes over from it when two plain ones follow:
  // 2 when it is plain (the last record is always left), 0 when it is not.
  struct StopCase {
    std::string record;
    uint64_t passed;
    // When each record passed must be one line, if that differs.
    int64_t passed_as_lines = -1;
  };
  const std::string kLongest(32767, 'x');
  const std::vector<StopCase> cases = {
      {"1,2,\"a\",\"b\",\"c\",3\r\n", 2},
      {"-1,-32,\"\",\"\",\"\",0\r\n", 2},
      {"29999,-9999,\"a,b\r\nc\",\"\",\"\",0\r\n", 2, 0},  // two lines
      {"1,2,\"a\rb\",\"\",\"\",0\r\n", 2},
      {"1-2,-,\"a\",\"b\",\"c\",--\r\n", 2},  // reads as 1, 0 and 0, without an error
      {"1,2,\"" + kLongest + "\",\"\",\"\",3\r\n", 2},
      {"1,2,\"" + kLongest + "x\",\"\",\"\",3\r\n", 0},  // too long a text
      {"30000,2,\"a\",\"b\",\"c\",3\r\n", 0},            // may not fit: read exactly
      {"-10000,2,\"a\",\"b\",\"c\",3\r\n", 0},
      {"123456,2,\"a\",\"b\",\"c\",3\r\n", 0},
      {"+1,2,\"a\",\"b\",\"c\",3\r\n", 0},
      {"1, 2,\"a\",\"b\",\"c\",3\r\n", 0},
      {"1,2 ,\"a\",\"b\",\"c\",3\r\n", 0},
      {"1,,\"a\",\"b\",\"c\",3\r\n", 0},
      {"1,2,a,\"b\",\"c\",3\r\n", 0},
      {"1,2,\"a\" ,\"b\",\"c\",3\r\n", 0},
      {"1,2,\"a\"\"b\",\"c\",3\r\n", 0},
      {"\"1\",2,\"a\",\"b\",\"c\",3\r\n", 0},
      {"1,2,\"a\",\"b\",\"c\",\"3\"\r\n", 0},
      {"1,2,\"a\",\"b\",3\r\n", 0},
      {"1,2,\"a\",\"b\",\"c\",3,4\r\n", 0},
      {"1,2,\"a\",\"b\",\"c\",3\n", 0},
      {"1,2,\"a\",\"b\",\"c\",3\r", 0},
      {"1,2,\"a\",\"b\",\"c\",3\r\n\r\n", 1},  // an empty line after a plain record
      {"1,2,\"a\",\"b\",\"c\",3\n\r", 0},
      {"1,2,\"a\",\"b\",\"c\",1e3\r\n", 0},
      {"1,2,\"a\",\"b\",\"c\",3\r\r\n", 0},
      {"1,2,\"a\",\"b\",\"c\",\r\n", 0},
      {"1,2,\"a\",\"b\",\"c\"\r\n", 0},
      {"1,2\"a\",\"b\",\"c\",3\r\n", 0},
      {"1,2,\"a\",\"b\"\"c\",3\r\n", 0},
      {"1,2,\"a\",\"b\",\"c\",3,\r\n", 0},
  };
  const std::string kPlain = "100,60,\"ICONS\\I100.ICO\",\"Item 7\",\"C:\\BIN\\T100.EXE\",0\r\n";
  for (const StopCase& test : cases) {
    // After a few plain records, or many, at every place in a block of 64.
    for (const size_t before : {0, 1, 2, 40}) {
      std::string list;
      for (size_t i = 0; i < before; ++i) {
        list += kPlain;
      }
      list += test.record + kPlain + kPlain;
      for (size_t offset = 0; offset<64; offset += test.record.size()> 1000 ? 9 : 1) {
        const Placed placed(list, offset);
        for (const PlainPath path : AvailablePlainPaths()) {
          for (const bool one_line : {false, true}) {
            const uint64_t expected = one_line && test.passed_as_lines >= 0
                                          ? static_cast<uint64_t>(test.passed_as_lines)
                                          : test.passed;
            const PlainRecords::Passed passed =
                PlainRecords(path).Skip(placed.bytes(), 0, placed.size(), kListShape, one_line);
            ASSERT_EQ(passed.records, before + expected)
                << test.record.substr(0, 40) << " after " << before << " records, at " << offset
                << ", path " << static_cast<int>(path) << (one_line ? ", one line each" : "");
          }
        }
      }
    }
  }
}

}  // namespace
