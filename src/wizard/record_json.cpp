#include "wizard/record_json.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/items/code_page_437.h"

namespace wizard {

namespace {

// What a byte of a text becomes in a JSON string: itself, an escape, or (from 128 on, for a
// text of the list) the UTF-8 of the character it shows.
enum class ByteKind : uint8_t { kPlain, kEscape, kUpper };

constexpr std::array<ByteKind, 256> ByteKinds(bool list_bytes) {
  std::array<ByteKind, 256> kinds{};
  for (int byte = 0; byte < 256; ++byte) {
    kinds[byte] = byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\' ? ByteKind::kEscape
                  : byte >= 0x80 && list_bytes                               ? ByteKind::kUpper
                                                                             : ByteKind::kPlain;
  }
  return kinds;
}
constexpr std::array<ByteKind, 256> kListByteKinds = ByteKinds(true);
constexpr std::array<ByteKind, 256> kUtf8ByteKinds = ByteKinds(false);

// `text` into `json` as a JSON string, each byte as `kinds` says.
void AppendQuoted(std::string& json, std::string_view text,
                  const std::array<ByteKind, 256>& kinds) {
  json += '"';
  size_t i = 0;
  while (i < text.size()) {
    size_t run = i;
    while (run < text.size() && kinds[static_cast<unsigned char>(text[run])] == ByteKind::kPlain) {
      ++run;
    }
    json.append(text.data() + i, run - i);
    if (run == text.size()) {
      break;
    }
    char escaped[8];
    json.append(escaped, WriteJsonEscape(escaped, static_cast<unsigned char>(text[run])));
    i = run + 1;
  }
  json += '"';
}

void AppendNumber(std::string& json, int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  json.append(digits, end);
}

// The list's bytes as a JSON string, read through the code page.
void AppendText(std::string& json, std::string_view bytes) {
  AppendQuoted(json, bytes, kListByteKinds);
}

}  // namespace

char* WriteJsonEscape(char* out, unsigned char byte) {
  if (byte >= 0x80) {
    const std::string_view character = platform::Utf8OfUpperByte(byte);
    std::memcpy(out, character.data(), character.size());
    return out + character.size();
  }
  char shown = 0;
  switch (byte) {
    case '"':
    case '\\':
      shown = static_cast<char>(byte);
      break;
    case '\n':
      shown = 'n';
      break;
    case '\r':
      shown = 'r';
      break;
    case '\t':
      shown = 't';
      break;
    default:
      break;
  }
  *out++ = '\\';
  if (shown != 0) {
    *out++ = shown;
    return out;
  }
  constexpr char kHex[] = "0123456789abcdef";
  std::memcpy(out, "u00", 3);
  out[3] = kHex[byte >> 4];
  out[4] = kHex[byte & 15];
  return out + 5;
}

std::string JsonString(std::string_view bytes) {
  std::string json;
  AppendText(json, bytes);
  return json;
}

void AppendRecordJson(std::string& json, uint64_t line, const ListRecord& record) {
  json += "{\"line\":";
  AppendNumber(json, static_cast<int64_t>(line));
  json += ",\"first\":";
  AppendNumber(json, record.first_integer);
  json += ",\"second\":";
  AppendNumber(json, record.second_integer);
  json += ",\"icon\":";
  AppendText(json, record.icon_path);
  json += ",\"name\":";
  AppendText(json, record.shortcut_name);
  json += ",\"command\":";
  AppendText(json, record.command_line);
  json += ",\"last\":";
  AppendNumber(json, record.last_integer);
  json += '}';
}

std::string RecordJson(const ListedRecord& listed) {
  std::string json;
  AppendRecordJson(json, listed.line, listed.record);
  return json;
}

std::string ChangeJson(bool changed, std::string_view path,
                       const std::vector<ListedRecord>& records) {
  std::string json = std::string("{\"changed\":") + (changed ? "true" : "false");
  json += ",\"path\":";
  AppendQuoted(json, path, kUtf8ByteKinds);
  json += ",\"records\":[";
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0) {
      json += ',';
    }
    AppendRecordJson(json, records[i].line, records[i].record);
  }
  return json + "]}";
}

}  // namespace wizard
