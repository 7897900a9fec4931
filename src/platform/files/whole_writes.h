// Writes that a file's new bytes and a rename that puts them in place need to be whole and to
// last, through the file-system seam.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/file_system.h"

namespace platform {

// Every byte of `bytes` into `fd`, going on after short writes: 0, or the errno (ENOSPC for a
// write that took nothing and gave no reason).
int WriteAll(FileSystem& fs, int fd, std::string_view bytes);

// Flushes the folder that holds `path`, so that a rename into it reaches the disk; without it a
// crash soon after may bring the old file back. A folder that cannot be flushed (some file
// systems refuse) is left as it is: the rename has happened either way.
void SyncFolderOf(FileSystem& fs, const std::string& path);

}  // namespace platform
