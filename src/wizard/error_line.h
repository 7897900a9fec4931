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

// The line when the window finds the list unusable before the first page: ListErrorLine, and
// where to start the wizard when its hint does not say so already.
std::string ListCheckLine(std::string_view program, std::string_view list_path, int error);

// The line as a message box shows it: a line for each of its parts (broken after ": " and "; ").
std::string ForAMessageBox(std::string_view line);

// The line that says a wait for the list's lock goes on: "shortcut-wizard: waiting for the lock on
// /home/ann/desktop, held by another program (at most 10 s)".
std::string LockWaitLine(std::string_view program, std::string_view list_path);

// From now on a wait for the list's lock that lasts a second writes LockWaitLine on stderr.
void SayWhenWaitingForTheLock(const char* program);

// Writes the line for ListPath() to stderr when `status` is a run-time error's number (not 0);
// returns `status`.
int WithListErrorLine(std::string_view program, int status);

}  // namespace wizard
