// Which folder's list the window works on when none is given, and the folder a person chose
// once, kept in a small file of their own configuration.
#pragma once

#include <string>

#include "platform/files/file_system.h"

namespace wizard {

// Where the remembered folder is kept: "$XDG_CONFIG_HOME/shortcut-wizard/list-folder", or
// "$HOME/.config/shortcut-wizard/list-folder" when XDG_CONFIG_HOME is unset, empty or not an
// absolute path (a relative one is to be ignored); the user's home from the password database
// when HOME is not absolute either.
std::string RememberedFolderFile();

// The user's home: $HOME when absolute, else the password database's; "" when neither says one.
std::string HomeFolder();
// The XDG configuration folder by the rules above: "" when there is no home either.
std::string ConfigurationFolder();

struct RememberedFolder {
  enum class State {
    kNone,    // nothing remembered: the file is not there
    kFolder,  // `folder` holds an absolute path (which may be gone by now)
    kBroken,  // the file is there but says no folder: `error` names the file and the line
  } state = State::kNone;
  std::string folder;
  std::string error;
};

// Reads the file: one absolute path and a line feed. Blank lines after it are allowed; anything
// else, or a path that is no folder, is kBroken.
RememberedFolder ReadRememberedFolder(platform::FileSystem& fs = platform::PosixFileSystem());

// What a folder's list would meet at "Finish", found and read as "Finish" finds and reads it.
struct FolderCheck {
  int status = 0;  // 0, 53, 75, or the list's reading error (such as 62)
  // The error's words, without the program's name: "PATH: MESSAGE (error N): HINT", or for an
  // error met while reading "PATH:LINE:COLUMN: MESSAGE (error N): HINT". Empty for status 0.
  std::string words;
  std::string list_path;  // the list as its folder spells it, or the path looked at
  bool failed_reading = false;
  uint64_t line = 0, column = 0;  // where the reading broke, when it did
};

// Checks that `folder` (absolute) holds exactly one list, by the rule that names have no case,
// that opens for reading and writing as "Finish" opens it, and that reads to its end by "Finish"'s
// rules under a shared lock. `origin`, when not empty, is said in the words after the path.
FolderCheck CheckListFolder(const std::string& folder, const std::string& origin = "",
                            platform::FileSystem& fs = platform::PosixFileSystem());

// Remembers `folder` (absolute; check it with CheckListFolder first): the file's folder is made
// when missing, the line is written into a new file beside the old one, synced, and renamed over
// it, so that a crash at any moment leaves the old file or the new one, whole. Returns 0, or the
// errno of the call that failed, with `error` naming the path it failed on.
int RememberListFolder(const std::string& folder, std::string& error,
                       platform::FileSystem& fs = platform::PosixFileSystem());

// Drops the remembered folder. 0 also when none was remembered; else the errno, with `error`.
int ForgetListFolder(std::string& error, platform::FileSystem& fs = platform::PosixFileSystem());

// Where the window's list comes from.
enum class ListOrigin {
  kGiven,       // -C DIR
  kCurrent,     // the current folder holds something named as the list
  kRemembered,  // the remembered folder
  kNone,        // none of them: the person must say where the list is
};

struct ListChoice {
  ListOrigin origin = ListOrigin::kNone;
  std::string folder;  // absolute; empty for kNone
  // kNone with a broken remembered-folder file: that file's error, to be told.
  std::string remembered_error;
};

// The window's choice: the current folder when the folder was given (the program has changed into
// it); else the current folder when anything there answers to the list's name (a doubled or
// broken list is told, not passed over); else the remembered folder; else none.
ListChoice ChooseListFolder(bool folder_given,
                            platform::FileSystem& fs = platform::PosixFileSystem());

// How the choice came about, for lines that name the folder: "given with -C", "the current
// folder", "the folder remembered in FILE"; "" for kNone.
std::string OriginWords(const ListChoice& choice);

// The current working folder as an absolute path; "" when it cannot be told.
std::string CurrentFolder();

}  // namespace wizard
