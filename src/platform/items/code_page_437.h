// The PC's code page 437, in which the list's texts are written: each byte as the character the
// screen shows for it, and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// One character of UTF-8 text: what the bytes from `at` encode, and how many they are; a length
// of 0 where they encode none (a stray continuation byte, a byte that begins no sequence, a
// sequence cut short). Overlong forms are taken as they come.
struct Utf8Character {
  char32_t character = 0;
  size_t length = 0;
};
Utf8Character DecodeUtf8(std::string_view text, size_t at);

// The bytes as UTF-8: bytes 0 to 127 stay as they are (control bytes included, for the caller to
// escape or show), each byte above 127 becomes the character it shows.
std::string Utf8FromCodePage437(std::string_view bytes);

// The character that byte 128 to 255 shows, in UTF-8 (two or three bytes).
std::string_view Utf8OfUpperByte(unsigned char byte);

// The byte from 128 to 255 that shows `character`; nothing when none does.
std::optional<uint8_t> CodePage437UpperByteOf(char32_t character);

// UTF-8 text as the bytes that show it: characters 0 to 127 as themselves, the others through the
// same table. Nothing when the text is no valid UTF-8 or holds a character the code page lacks.
std::optional<std::string> CodePage437FromUtf8(std::string_view text);

}  // namespace platform
