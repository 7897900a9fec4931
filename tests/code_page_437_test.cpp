// The list's bytes as the characters they show and back, and as JSON strings: every byte makes
// the round trip, and text that names no byte is refused rather than guessed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/items/code_page_437.h"
#include "wizard/record_json.h"

namespace {

using platform::CodePage437FromUtf8;
using platform::Utf8FromCodePage437;

TEST(CodePage437, EveryByteComesBackFromTheCharacterItShows) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    const std::string text = Utf8FromCodePage437(one);
    EXPECT_EQ(text.size() == 1, byte < 128) << byte;
    EXPECT_EQ(CodePage437FromUtf8(text), one) << byte;
  }
}

TEST(CodePage437, KnownCharactersAndRefusals) {
  const struct {
    const char* name;
    std::string utf8;
    std::optional<std::string> bytes;
  } cases[] = {
      {"e acute", "Caf\xC3\xA9", std::string("Caf\x82")},
      {"full block, three bytes", "\xE2\x96\x88", std::string("\xDB")},
      {"no-break space, the last byte", "\xC2\xA0", std::string("\xFF")},
      {"control bytes as they are", std::string("a\x01\x1A", 3), std::string("a\x01\x1A", 3)},
      {"euro sign: no byte shows it", "\xE2\x82\xAC", std::nullopt},
      {"a four-byte character", "\xF0\x9F\x98\x80", std::nullopt},
      {"a lone continuation byte", "a\x80", std::nullopt},
      {"cut short", "a\xC3", std::nullopt},
      {"an overlong A", "\xC1\x81", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePage437FromUtf8(c.utf8), c.bytes) << c.name;
  }
}

TEST(RecordJson, TextsAreEscapedAsJsonAfterTheCodePage) {
  const struct {
    std::string bytes;
    std::string json;
  } cases[] = {
      {"C:\\A \"B\"", "\"C:\\\\A \\\"B\\\"\""},
      {"\r\n\t", "\"\\r\\n\\t\""},
      {std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001f\\u007f\""},
      {"\x82\xDB", "\"\xC3\xA9\xE2\x96\x88\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wizard::JsonString(c.bytes), c.json);
  }
}

}  // namespace
