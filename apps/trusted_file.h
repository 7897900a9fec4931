// Opening a file to run code from it, as only a file that no one else could have put there: the
// window's module is looked for beside the program and in a folder under the program's parent,
// and a copy of the program in a folder of the temporary folder would otherwise load whatever
// another user left there.
#pragma once

#include <string>

// An open descriptor of a file that may be trusted, or why not.
struct TrustedFile {
  int fd = -1;         // open for reading, close-on-exec; -1 when refused or missing
  std::string reason;  // when fd is -1: one line naming the path and what is wrong with it
};

// Opens the regular file at the absolute `path`, walking from "/" one name at a time by
// descriptor (openat with O_NOFOLLOW; a symbolic link on the way is followed by reading it and
// walking its target), so that nothing can be swapped in behind the checks. Every folder on the
// way and the file itself must belong to root or to the user running the program, and no one else
// may write them: a folder that its group or everyone may write passes only with the sticky bit,
// as the temporary folder has, where no one can rename or remove another's entry. The file must
// not be writable by its group or others at all.
TrustedFile OpenTrustedFile(const std::string& path);
