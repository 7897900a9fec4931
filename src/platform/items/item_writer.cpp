#include "platform/items/item_writer.h"

#include <charconv>

namespace platform {
namespace {

void AppendSeparator(std::string& out, bool last) {
  if (last) {
    out += "\r\n";
  } else {
    out += ',';
  }
}

}  // namespace

void AppendIntegerItem(std::string& out, int16_t value, bool last) {
  char digits[8];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
  AppendSeparator(out, last);
}

void AppendStringItem(std::string& out, std::string_view text, bool last) {
  out += '"';
  out += text;
  out += '"';
  AppendSeparator(out, last);
}

}  // namespace platform
