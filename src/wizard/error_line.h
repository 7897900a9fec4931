// The one plain line on stderr that names what went wrong with the list and where, for people and
// the scripts around the programs: "shortcut-wizard: /home/ann/desktop: File not found (error 53)",
// with a hint where one helps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"

namespace wizard {

// The list's full path: "desktop" in the current directory, spelled as the folder spells it.
std::string ListPath();

// The list of a folder as an error line names it.
struct ListName {
  std::string path;                  // the list as spelled, or the path looked at
  std::vector<std::string> doubles;  // two or more files whose names differ only in case
  std::string origin;  // how the folder was chosen, when a line should say it ("" otherwise)
};

// The list in `folder` (absolute, or "" for the current directory), found as the file services
// find it.
ListName NameTheList(const std::string& folder,
                     platform::FileSystem& fs = platform::PosixFileSystem());

// The error without the program: "PATH: MESSAGE (error N): HINT", each double named for a list
// whose name has two spellings, and the folder's origin said.
std::string ListErrorWords(const ListName& list, int error);

// The line for a run-time error on the list, without its line break.
std::string ListErrorLine(std::string_view program, std::string_view list_path, int error);

// The line when the window finds the list unusable before the first page: ListErrorLine, and
// where to start the wizard when its hint does not say so already.
std::string ListCheckLine(std::string_view program, std::string_view list_path, int error);

// The same line for a named list: the program, then ListErrorWords.
std::string ListErrorLine(std::string_view program, const ListName& list, int error);

// The same for a list that its folder's check found unusable: the program, the check's words,
// and where to start the wizard when their hint does not say so already.
std::string BeforeThePagesLine(std::string_view program, std::string_view words, int error);

// The line as a message box shows it: a line for each of its parts (broken after ": " and "; ").
std::string ForAMessageBox(std::string_view line);

// The line that says a wait for the list's lock goes on: "shortcut-wizard: waiting for the lock on
// /home/ann/desktop, held by another program (at most 10 s)".
std::string LockWaitLine(std::string_view program, std::string_view list_path);

// From now on a wait for the list's lock that lasts a second writes LockWaitLine on stderr.
void SayWhenWaitingForTheLock(const char* program);

// Writes the line for the list in the current directory to stderr when `status` is a run-time
// error's number (not 0), saying `origin` (how the folder was chosen) when not empty; returns
// `status`.
int WithListErrorLine(std::string_view program, int status, const std::string& origin = "");

}  // namespace wizard
