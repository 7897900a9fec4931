// "shortcut-wizard where": which list the window takes and why, and the folder it remembers.
#pragma once

#include <string_view>

namespace wizard {

enum class WhereAction {
  kTell,      // print the list the window would take and how it was chosen
  kRemember,  // remember the current folder, once it holds a list that Finish could append to
  kForget,    // drop the remembered folder
};

// Runs the command in the current folder (the program has changed into -C DIR when
// `folder_given`) and returns the exit status: for kTell what a Finish would meet finding the list
// (0, 53, 75); for kRemember 0 or the error its list gave, nothing remembered then.
int RunWhereCommand(std::string_view program, bool folder_given, WhereAction action);

}  // namespace wizard
