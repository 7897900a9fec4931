// The finishing step: appends the new shortcut's record to the list file "desktop".
#pragma once

#include "platform/machine.h"

namespace wizard {

// Reads "desktop" to its last record, appends one record built from the shared strings, and ends
// the program. Never returns.
[[noreturn]] void WriteShortcut(platform::Machine& machine);

}  // namespace wizard
