#include "wizard/visible_bytes.h"

#include <cstdio>

namespace wizard {

std::string VisibleByte(unsigned char byte) {
  switch (byte) {
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    default:
      break;
  }
  if (byte >= 32 && byte < 127) {
    return std::string(1, static_cast<char>(byte));
  }
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  return escaped;
}

}  // namespace wizard
