#include "platform/items/code_page_437.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

// Unicode code points of the code page's characters 128-255.
constexpr std::array<char32_t, 128> kUpperHalf = {{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
}};

void AppendUtf8(std::string& out, char32_t character) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

// The upper half's characters encoded once.
struct UpperHalfUtf8 {
  UpperHalfUtf8() {
    for (size_t i = 0; i < kUpperHalf.size(); ++i) {
      AppendUtf8(encoded[i], kUpperHalf[i]);
    }
  }
  std::array<std::string, 128> encoded;
};

}  // namespace

std::string_view Utf8OfUpperByte(unsigned char byte) {
  static const UpperHalfUtf8 table;
  return table.encoded[byte & 0x7F];
}

std::optional<uint8_t> CodePage437UpperByteOf(char32_t character) {
  for (size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == character) {
      return static_cast<uint8_t>(0x80 + i);
    }
  }
  return std::nullopt;
}

std::string Utf8FromCodePage437(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto code = static_cast<uint8_t>(byte);
    if (code < 0x80) {
      text += byte;
    } else {
      AppendUtf8(text, kUpperHalf[code - 0x80]);
    }
  }
  return text;
}

Utf8Character DecodeUtf8(std::string_view text, size_t at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  Utf8Character decoded;
  if (lead < 0x80) {
    return {lead, 1};
  }
  if ((lead & 0xE0) == 0xC0) {
    decoded = {static_cast<char32_t>(lead & 0x1F), 2};
  } else if ((lead & 0xF0) == 0xE0) {
    decoded = {static_cast<char32_t>(lead & 0x0F), 3};
  } else if ((lead & 0xF8) == 0xF0) {
    decoded = {static_cast<char32_t>(lead & 0x07), 4};
  } else {
    return {};
  }
  if (at + decoded.length > text.size()) {
    return {};
  }
  for (size_t k = 1; k < decoded.length; ++k) {
    const auto next = static_cast<uint8_t>(text[at + k]);
    if ((next & 0xC0) != 0x80) {
      return {};
    }
    decoded.character = (decoded.character << 6) | (next & 0x3F);
  }
  return decoded;
}

std::optional<std::string> CodePage437FromUtf8(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Character decoded = DecodeUtf8(text, i);
    if (decoded.length == 0) {
      return std::nullopt;
    }
    i += decoded.length;
    if (decoded.length == 1) {
      bytes += static_cast<char>(decoded.character);
      continue;
    }
    // Characters beyond the table's, and overlong ASCII characters, have no byte.
    const std::optional<uint8_t> code = CodePage437UpperByteOf(decoded.character);
    if (!code) {
      return std::nullopt;
    }
    bytes += static_cast<char>(*code);
  }
  return bytes;
}

}  // namespace platform
