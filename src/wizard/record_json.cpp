#include "wizard/record_json.h"

#include <cstdio>

#include "platform/items/code_page_437.h"

namespace wizard {

namespace {

// UTF-8 text as a JSON string.
std::string QuotedJson(std::string_view text) {
  std::string json;
  json.reserve(text.size() + 2);
  json += '"';
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        json += "\\\"";
        continue;
      case '\\':
        json += "\\\\";
        continue;
      case '\n':
        json += "\\n";
        continue;
      case '\r':
        json += "\\r";
        continue;
      case '\t':
        json += "\\t";
        continue;
      default:
        break;
    }
    if (code < 0x20 || code == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
      json += escaped;
    } else {
      json += c;
    }
  }
  json += '"';
  return json;
}

}  // namespace

std::string JsonString(std::string_view bytes) {
  return QuotedJson(platform::Utf8FromCodePage437(bytes));
}

std::string RecordJson(const ListedRecord& listed) {
  const ListRecord& record = listed.record;
  std::string json = "{\"line\":" + std::to_string(listed.line);
  json += ",\"first\":" + std::to_string(record.first_integer);
  json += ",\"second\":" + std::to_string(record.second_integer);
  json += ",\"icon\":" + JsonString(record.icon_path);
  json += ",\"name\":" + JsonString(record.shortcut_name);
  json += ",\"command\":" + JsonString(record.command_line);
  json += ",\"last\":" + std::to_string(record.last_integer) + "}";
  return json;
}

std::string ChangeJson(bool changed, std::string_view path,
                       const std::vector<ListedRecord>& records) {
  std::string json = std::string("{\"changed\":") + (changed ? "true" : "false");
  json += ",\"path\":" + QuotedJson(path) + ",\"records\":[";
  for (size_t i = 0; i < records.size(); ++i) {
    json += (i == 0 ? "" : ",") + RecordJson(records[i]);
  }
  return json + "]}";
}

}  // namespace wizard
