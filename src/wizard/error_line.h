// The one plain line on stderr that names what went wrong with the list and where, for people and
// the scripts around the programs: "shortcut-wizard: /home/ann/desktop: File not found (error 53)",
// with a hint where one helps.
#pragma once

#include <string>
#include <string_view>

namespace wizard {

// The list's full path: "desktop" in the current directory.
std::string ListPath();

// The line for a run-time error on the list, without its line break.
std::string ListErrorLine(std::string_view program, std::string_view list_path, int error);

}  // namespace wizard
