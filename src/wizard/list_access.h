// The window's look at the list before the first page: a person should not fill three pages only
// to learn at "Finish" that there is no list to add to.
#pragma once

#include "platform/files/file_system.h"

namespace wizard {

// Opens "desktop" in the current directory as "Finish" will, for reading and writing, checks that
// it is a regular file, and closes it again, taking no lock and reading nothing. Returns 0, or the
// number of the error "Finish" would end with. "Finish" checks again: the list may change while
// the pages are open.
int CheckListBeforePages(platform::FileSystem& fs = platform::PosixFileSystem());

}  // namespace wizard
