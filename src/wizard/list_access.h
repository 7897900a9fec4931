// The window's look at the list before the first page: a person should not fill three pages only
// to learn at "Finish" that there is no list to add to.
#pragma once

#include <string>

#include "platform/files/file_system.h"
#include "wizard/list_reading.h"

namespace wizard {

// Opens the list at `list` ("desktop" in the current directory unless told) as "Finish" will, for
// reading and writing, checks that it is a regular file, and closes it again, taking no lock and
// reading nothing. Returns 0, or the number of the error "Finish" would end with: what finding the
// list meets. "Finish" checks again: the list may change while the pages are open.
int OpenListAsFinishWill(platform::FileSystem& fs = platform::PosixFileSystem(),
                         const std::string& list = kListFileName);

}  // namespace wizard
