// Taking bytes out of a file, which an append cannot do: a new copy without them is written
// beside the file, flushed, and renamed over it, so that whenever the program is killed the name
// leads to the old file or to the whole new one.
//
// The contract of a replacement, kept by ReplaceWithout:
// - The copy is the file's bytes, all of them (an end mark and whatever lies behind it included),
//   but the ranges cut; it gets the file's mode and owner, and is flushed before the rename. A
//   name that is a symbolic link keeps it: the file it leads to is the one replaced.
// - It is made under a fixed name in the file's folder, ".NAME.removing", that only the holder
//   of the file's lock uses: one left behind by a killed run is removed by the next.
// - Others that write the file. Just before the rename, the file must still be the one read,
//   under its name, unchanged (the append's guard); else nothing is replaced. What another
//   program writes to the old file after that look is lost with it, and so is a hard link: the
//   other names keep the old file. A program that holds the old file open goes on with it.
// - An owner that cannot be given to the copy (only the superuser gives a file away) is no
//   reason to change it: nothing is replaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/file_append.h"
#include "platform/files/file_system.h"

namespace platform {

// The bytes from `begin` up to `end`.
struct ByteRange {
  uint64_t begin = 0;
  uint64_t end = 0;
};

// ReplaceWithout's result when the copy could not be given the file's owner.
inline constexpr int kOwnerNotKept = -3;

// The name of the copy made for the file `path`, in its folder.
std::string ReplacementName(const std::string& path);

// Replaces the file `name` leads to by a copy without `cuts` (in order, apart), as the contract
// above says. `name` and the guard's path have no case, as OpenDescriptor finds names. Returns 0
// once the copy is in place, kFileChanged with nothing changed when the guard no longer holds,
// kOwnerNotKept, or the errno of the first failure (nothing changed).
int ReplaceWithout(FileSystem& fs, const std::string& name, const std::vector<ByteRange>& cuts,
                   const AppendGuard& guard);

}  // namespace platform
