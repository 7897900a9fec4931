// File names without case: the DOS file system this machine realises has none, while the host's
// folders may hold a file under any spelling (DOS programs running over a host folder write theirs
// in capitals). One folder read finds which spelling a name has there.
#pragma once

#include <string>
#include <vector>

#include "platform/files/file_system.h"

namespace platform {

struct NameLookup {
  // The path to open: the one regular file (or link to one) whose name is the asked name in any
  // case, spelled as the folder spells it; else the path as asked, whose opening then fails as it
  // always did (a missing file, or an exact name that is a folder or a device).
  std::string path;
  // Every such file, spelled as the folder spells it, when there are two or more: then none of
  // them is the file, since nothing can tell which one a DOS program would open.
  std::vector<std::string> doubles;
  // Whether anything answers to the name: one or more regular files of any case, or an entry of
  // the exact name of any kind.
  bool present = false;
};

// Looks `path` (a name, or a folder and a name) up in its folder. A folder that cannot be read
// gives the path as asked. Folders and other odd files of another case are passed over: a home
// folder holds a "Desktop" folder.
NameLookup FindAnyCase(FileSystem& fs, const std::string& path);

// The folder part of `path` with its slash ("" for a bare name) and the name part.
std::string FolderPart(const std::string& path);
std::string NamePart(const std::string& path);

}  // namespace platform
