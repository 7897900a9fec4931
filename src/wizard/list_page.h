// "Desktop list": the page shown before page 1 when no list was found. It offers the folders
// found on this machine and takes a typed one, and returns the folder once its list is one that
// "Finish" can add to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace wizard {

// Where the page's own parts stand; the window, its line, the field and the buttons are page 1's.
inline constexpr int16_t kListErrorY = 160;  // the error line, red, from x 110
inline constexpr int16_t kListRowsY = 200;   // the first folder row, from x 110
inline constexpr int16_t kListRowPitch = 10;
inline constexpr size_t kListRowsShown = 5;
inline constexpr size_t kListLineCells = 41;  // x 110 to 437: a row's and the error line's width
inline constexpr const char* kNoListFound = "No list found in the emulators' folders.";

// What the page starts with: the folders found, newest list first (at most five are shown), and
// an error to show from the start (the remembered folder's), or none.
struct ListPageOffer {
  std::vector<std::string> folders;
  std::string error;
};

// What choosing a folder met: status 0, or the error's number and its words for the error line.
struct ListFolderVerdict {
  int status = 0;
  std::string words;
};
using ListFolderChooser = std::function<ListFolderVerdict(const std::string& folder)>;

// Draws the page and polls. A click on a folder row, or "Next >" with the field's path, hands the
// folder to `choose`: on status 0 the page returns that folder; otherwise the error's words stand
// on the error line and the page stays. "Cancel" and Escape end the program.
std::string ListPage(platform::Machine& machine, const ListPageOffer& offer,
                     const ListFolderChooser& choose);

// A folder checked as `where --remember` checks it: its list found without case, opened for
// reading and writing, and read to its end. The words name the list, the line and column where
// it breaks, and the error, without a hint: the error line is short.
ListFolderVerdict CheckFolderForThePage(const std::string& folder);

// The rows this machine offers: the folders its emulators mount searched for lists, each checked
// as above, newest list first. The search runs in full before it returns.
std::vector<std::string> FoldersWithListsHere();

// The last characters of `text` that fit in `cells`, with each character the font has no
// pattern for (a control byte or a byte of a UTF-8 character, counted once a character) as '?'.
std::string LastCharactersThatFit(const std::string& text, size_t cells);

// The folder a typed path names: a leading "~" is `home`; a path whose last part is the list's
// name in any case and is no folder (the list file itself) names its folder; a relative path is
// taken from `current_folder`. Empty for an empty path.
std::string FolderOfTypedPath(const std::string& typed, const std::string& home,
                              const std::string& current_folder);

}  // namespace wizard
