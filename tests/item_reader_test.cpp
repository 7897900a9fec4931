// The item reader alone, fed from memory in chunks of every awkward size.
#include "platform/items/item_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_source.h"

namespace {

using platform::ByteSource;
using platform::ItemReader;

// Runs `ops` in order: i reads an integer, s a text, e tests for the end ("<end>" or "<more>").
// An error ends the list with "!" and its number.
std::vector<std::string> Read(const std::string& input, const std::string& ops, size_t buffer,
                              size_t chunk) {
  MemorySource source(input, chunk);
  ItemReader reader(source, buffer);
  std::vector<std::string> results;
  try {
    for (const char op : ops) {
      if (op == 'i') {
        int16_t value = 12345;
        reader.ReadInteger(value);
        results.push_back(std::to_string(value));
      } else if (op == 's') {
        std::string value = "stale";
        reader.ReadString(value);
        results.push_back(value);
      } else {
        results.push_back(reader.AtEnd() ? "<end>" : "<more>");
      }
    }
  } catch (const ReaderFailure& failure) {
    results.push_back("!" + std::to_string(failure.number));
  }
  EXPECT_LE(reader.Consumed(), source.Given());
  return results;
}

struct ReaderCase {
  const char* name;
  std::string input;
  std::string ops;
  std::vector<std::string> results;
};

// Buffer and chunk sizes: one byte at a time, sizes that split every item somewhere, short reads
// into a big buffer, and the whole input at once.
const std::vector<std::pair<size_t, size_t>> kSizes = {
    {1, 1}, {2, 2},   {3, 3},         {5, 5},         {8, 8},
    {9, 9}, {13, 13}, {64 * 1024, 1}, {64 * 1024, 7}, {64 * 1024, 64 * 1024}};

void ExpectCases(const std::vector<ReaderCase>& cases) {
  for (const ReaderCase& test : cases) {
    for (const auto& [buffer, chunk] : kSizes) {
      EXPECT_EQ(Read(test.input, test.ops, buffer, chunk), test.results)
          << test.name << " (buffer " << buffer << ", chunk " << chunk << ")";
    }
  }
}

const std::string kCtrlZ(1, '\x1A');

TEST(ItemReader, ReadsRecordsAndLineEnds) {
  ExpectCases({
      {"six items, a comma inside quotes",
       "300,40,\"a,b\",\"\",\"\",0\r\n",
       "iisssie",
       {"300", "40", "a,b", "", "", "0", "<end>"}},
      {"last record without a line end",
       "200,999,\"x\",\"y\",\"z\",0",
       "iisssie",
       {"200", "999", "x", "y", "z", "0", "<end>"}},
      {"two records",
       "1,2\r\n3,4\r\n",
       "ieiieie",
       {"1", "<more>", "2", "3", "<more>", "4", "<end>"}},
      {"an empty line after the last record",
       "1\r\n\r\n",
       "ieiei",
       {"1", "<more>", "0", "<end>", "!62"}},
      {"blanks and a line end after the last record",
       "1\r\n   \r\n",
       "iesei",
       {"1", "<more>", "", "<end>", "!62"}},
      {"empty input", "", "ei", {"<end>", "!62"}},
      {"only blanks", "    ", "es", {"<more>", "!62"}},
      {"a line feed alone ends a line", "1,2\n3,\"a\"\n", "iiise", {"1", "2", "3", "a", "<end>"}},
      {"a carriage return alone ends a line", "1\r2\r", "iie", {"1", "2", "<end>"}},
      {"line feed then carriage return: an empty item between",
       "1\n\r2",
       "iiie",
       {"1", "0", "2", "<end>"}},
      {"quotes keep commas, line ends and bytes 0",
       std::string("\"a,b\r\nc\0d\",1", 12),
       "sie",
       {std::string("a,b\r\nc\0d", 8), "1", "<end>"}},
      {"blanks around items",
       "  12  ,  \"x\"  , y z  ,7\r\n",
       "issie",
       {"12", "x", "y z", "7", "<end>"}},
      {"a blank ends an integer; what follows is the next item",
       "1 2,3",
       "iiie",
       {"1", "2", "3", "<end>"}},
      {"bytes after a closing quote are the next item",
       "\"ab\"cd,1",
       "ssie",
       {"ab", "cd", "1", "<end>"}},
      {"a bare text drops bytes 0 and keeps inner blanks",
       std::string("a \0 b, c \0 ,x", 13),
       "ssse",
       {"a  b", "c", "x", "<end>"}},
      {"a quote never closed runs to the end",
       "1,\"abc\r\n2",
       "iseis",
       {"1", "abc\r\n2", "<end>", "!62"}},
      {"an empty bare item", ",,\r\n", "ssse", {"", "", "", "<end>"}},
  });
}

TEST(ItemReader, StopsAtTheFirstEndMark) {
  ExpectCases({
      {"end mark after the last record",
       "1,2\r\n" + kCtrlZ + "3,4\r\n",
       "iiei",
       {"1", "2", "<end>", "!62"}},
      {"end mark first", kCtrlZ + "1,2\r\n", "ei", {"<end>", "!62"}},
      {"end mark inside a quoted text", "\"ab" + kCtrlZ + "cd\",5", "ses", {"ab", "<end>", "!62"}},
      {"end mark inside a number", "12" + kCtrlZ + "3", "iei", {"12", "<end>", "!62"}},
      {"end mark after blanks", "7,   " + kCtrlZ, "ies", {"7", "<more>", "!62"}},
  });
}

TEST(ItemReader, ReadsNumbers) {
  ExpectCases({
      {"range ends",
       "32767,-32768,-0,+5,00012\r\n",
       "iiiiie",
       {"32767", "-32768", "0", "5", "12", "<end>"}},
      {"overflow above", "32768", "i", {"!6"}},
      {"overflow below", "-32769", "i", {"!6"}},
      {"five digits too big", "99999,", "i", {"!6"}},
      {"six digits", "123456,", "i", {"!6"}},
      {"halves go to the even neighbour",
       "0.5,1.5,2.5,-2.5,-3.5,2.50001,2.4999,.5,5.",
       "iiiiiiiii",
       {"0", "2", "2", "-2", "-4", "3", "2", "0", "5"}},
      {"rounding at the range ends",
       "32767.4,-32768.5,-32767.5",
       "iii",
       {"32767", "-32768", "-32768"}},
      {"rounding past the top", "32767.5", "i", {"!6"}},
      {"rounding past the bottom", "-32768.6", "i", {"!6"}},
      {"exponents",
       "1e3,1E+4,2.5e1,123e-2,15e-1,25e-1,1d2,1e,.5e1,0e999999",
       "iiiiiiiiii",
       {"1000", "10000", "25", "1", "2", "2", "100", "1", "5", "0"}},
      {"huge exponents", "1e-99999999999999999999,0.0", "ii", {"0", "0"}},
      {"an exponent past the range", "1e5", "i", {"!6"}},
      {"an endless exponent", "1e99999999999999999999", "i", {"!6"}},
      {"hexadecimal and octal",
       "&H10,&hff,&H7FFF,&O17,&o777,&H,&X1,&HG,&H1G,&O8",
       "iiiiiiiiii",
       {"16", "255", "32767", "15", "511", "0", "0", "0", "1", "0"}},
      {"hexadecimal past the range", "&H8000", "i", {"!6"}},
      {"a long hexadecimal number", "&H00000000000000000000000000000001F", "i", {"31"}},
      {"octal past the range", "&O100000", "i", {"!6"}},
      {"text without a number, or after it",
       "abc,-,12abc,1.2.3,--5,\"7\"",
       "iiiiii",
       {"0", "0", "12", "1", "0", "0"}},
  });
}

TEST(ItemReader, ReadsNumbersOfManyDigits) {
  const std::string zeros(100000, '0');
  ExpectCases({
      {"leading zeros", zeros + "5,", "i", {"5"}},
      {"zeros after the point", "0." + zeros + "1e100001,", "i", {"1"}},
      {"digits put back by an exponent", "1" + zeros + "e-100000,", "i", {"1"}},
      {"a half decided far down", "2." + std::string(5000, '0') + "5", "i", {"2"}},
      {"just over a half far down", "2.5" + std::string(5000, '0') + "1", "i", {"3"}},
      {"just over a half past the kept digits",
       "12345.5" + std::string(40, '0') + "1",
       "i",
       {"12346"}},
      {"a megabyte of digits", std::string(1 << 20, '7'), "i", {"!6"}},
  });
}

TEST(ItemReader, LimitsTexts) {
  const std::string longest(ItemReader::kMaxTextLength, 'q');
  ExpectCases({
      {"the longest quoted text", "\"" + longest + "\",1", "sie", {longest, "1", "<end>"}},
      {"a quoted text one byte too long", "\"" + longest + "q\",1", "s", {"!14"}},
      {"the longest bare text, then trailing blanks",
       longest + "      ,1",
       "sie",
       {longest, "1", "<end>"}},
      {"a bare text one byte too long", longest + "q,1", "s", {"!14"}},
      {"a bare text that grows too long through inner blanks", longest + " q,1", "s", {"!14"}},
      {"a quote never closed, a megabyte long", "\"" + std::string(1 << 20, 'x'), "s", {"!14"}},
  });
}

}  // namespace
