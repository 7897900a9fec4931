// The scans over a long list's bytes: line feeds counted, and one record's bytes found, at every
// place against the sixteen-byte steps of the vector path, against std::string's own search.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/items/byte_search.h"

namespace {

using platform::BytesFinder;
using platform::CountLineFeeds;

TEST(ByteSearch, CountsEveryLineFeed) {
  for (size_t length : {0, 1, 15, 16, 17, 255 * 16 - 1, 255 * 16, 255 * 16 + 1, 100'000}) {
    SCOPED_TRACE("length " + std::to_string(length));
    // Runs of line feeds long enough to fill a byte lane past 255, and lone ones between.
    std::string bytes(length, 'a');
    size_t expected = 0;
    for (size_t i = 0; i < length; ++i) {
      if ((i / 5000) % 2 == 1 || i % 7 == 3) {
        bytes[i] = '\n';
        ++expected;
      }
    }
    EXPECT_EQ(CountLineFeeds(bytes.data(), bytes.data() + length), expected);
    if (length > 3) {
      // Not from the start of a step: the bytes before and after are not counted.
      const size_t inner =
          static_cast<size_t>(std::count(bytes.begin() + 1, bytes.end() - 2, '\n'));
      EXPECT_EQ(CountLineFeeds(bytes.data() + 1, bytes.data() + length - 2), inner);
    }
  }
}

TEST(ByteSearch, FindsTheFirstPlaceOfTheBytes) {
  const std::string record = "\"C:\\ICONS\\NEW.ICO\",\"New\",\"C:\\NEW\\NEW.EXE\"";
  struct Case {
    const char* name;
    std::string needle;
    std::string hay;
  };
  std::string others;
  for (int i = 0; i < 50; ++i) {
    others += std::to_string(i) + ",60,\"C:\\ICONS\\I" + std::to_string(i) +
              ".ICO\",\"Item\",\"C:\\BIN\\T.EXE\",0\r\n";
  }
  std::vector<Case> cases = {
      {"not there", record, others},
      {"a near miss: one byte", record,
       others + "\"C:\\ICONS\\NEW.ICO\",\"Nex\",\"C:\\NEW\\NEW.EXE\""},
      {"a near miss: both tried bytes agree", record,
       others + "\"C:\\ICONS\\NEW.ICX\",\"New\",\"C:\\NEW\\NEW.EXE\""},
      {"only common bytes", "\"1\",\"2\",\"3\"", others + "\"1\",\"2\",\"3\"" + others},
      {"one byte", "N", others + "N"},
      {"longer than the bytes searched", record + record, record},
      {"twice: the first", record, others + record + others + record},
  };
  // The record at every place across two vector steps.
  for (size_t at = 0; at < 40; ++at) {
    cases.push_back({"at a place", record, others.substr(0, at) + record + others.substr(at)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BytesFinder finder(c.needle);
    const char* found = finder.Find(c.hay.data(), c.hay.data() + c.hay.size());
    const size_t expected = c.hay.find(c.needle);
    if (expected == std::string::npos) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(static_cast<size_t>(found - c.hay.data()), expected);
    }
    // Bytes that end right after the needle, and one byte too soon.
    if (expected != std::string::npos) {
      const char* end = c.hay.data() + expected + c.needle.size();
      EXPECT_EQ(finder.Find(c.hay.data(), end), c.hay.data() + expected);
      EXPECT_EQ(finder.Find(c.hay.data() + expected, end - 1), nullptr);
    }
  }
}

}  // namespace
