// The item writer of sequential files: texts and integers in the delimited form that the item
// reader reads back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Appends the integer's decimal digits (with "-" when negative), then a comma, or CR LF when it
// is the last item of its line.
void AppendIntegerItem(std::string& out, int16_t value, bool last);
// Appends the text in double quotes, unescaped, then a comma, or CR LF when it is the last item.
void AppendStringItem(std::string& out, std::string_view text, bool last);

}  // namespace platform
