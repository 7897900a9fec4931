// The run's global strings: they lie in the program's data segment and start empty.
#pragma once

#include <string>

namespace platform {

struct SharedStrings {
  std::string mouseRoutine;  // the 57-byte driver-call routine, built at start-up
  std::string fieldResult;   // the latest entry of the entry field
  std::string commandLine;
  std::string shortcutName;
  std::string iconPath;
};

}  // namespace platform
