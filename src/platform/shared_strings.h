// The run's global strings: they lie in the program's data segment and start empty.
#pragma once

#include <array>
#include <string>

namespace platform {

struct SharedStrings {
  std::string mouseRoutine;  // the 57-byte driver-call routine, built at start-up
  std::string fieldResult;   // the latest entry of the entry field
  std::string commandLine;
  std::string shortcutName;
  std::string iconPath;
};

// The order in which the strings lie one after another in the data segment, which decides every
// string's address. Every string is listed once: a new one must be placed here too.
inline constexpr std::array<std::string SharedStrings::*, 5> kDataSegmentOrder = {
    &SharedStrings::mouseRoutine, &SharedStrings::fieldResult, &SharedStrings::commandLine,
    &SharedStrings::shortcutName, &SharedStrings::iconPath};
static_assert(sizeof(SharedStrings) == kDataSegmentOrder.size() * sizeof(std::string),
              "every shared string has its place in kDataSegmentOrder");

}  // namespace platform
