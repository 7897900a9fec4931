// Bytes of the list as a terminal shows them harmlessly, for the reports and listings that people
// read.
#pragma once

#include <string>

namespace wizard {

// Printable ASCII as it is; CR, LF and tab as \r, \n and \t; any other byte as \xNN.
std::string VisibleByte(unsigned char byte);

}  // namespace wizard
