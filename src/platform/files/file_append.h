// Appending to a file that must never lose data: where the new bytes go, and writing them in one
// piece that is undone when it fails.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"

namespace platform {

// Where the stream of the last input file closed ended (its first byte 26, or its end), and what
// the file looked like, so that appending to the same file unchanged since need not search a
// long list a second time for its end mark.
struct StreamEnd {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  uint64_t offset = 0;
};

struct AppendPlace {
  uint64_t offset = 0;    // where the new bytes start
  uint64_t old_size = 0;  // the file's length before them
  bool new_line = false;  // a CR LF must go first: the byte before `offset` separates nothing
};

// What must still hold just before the new bytes are written; else nothing is written.
struct AppendGuard {
  const char* path = nullptr;  // still leads to the file
  StreamEnd expected;          // the file still looks like this (SameFile)
};

// CommitAppend's result when the guard no longer holds: another program replaced or wrote the file.
inline constexpr int kFileChanged = -1;

// Whether the guard still holds for the open file `fd`: 0, kFileChanged when the name leads
// elsewhere or the file no longer looks as expected, or the errno of a failing look. The file may
// have been replaced under its name, or written by a program that takes no lock: new bytes would
// then land on someone else's, or build on a last record that is no longer the last. The length
// is looked at last, so that CommitAppend can check right before its write.
int CheckGuard(FileSystem& fs, int fd, const AppendGuard& guard);

// The first byte 26 in the file, or its end when it holds none (or cannot be read). `status` is
// the file's, taken when it was opened. `known` tells where a reader found the end of this file;
// it is used when the file is still the same. Returns 0 or the errno of a failing call.
int FindAppendPlace(FileSystem& fs, int fd, const struct stat& status, bool readable,
                    const StreamEnd& known, AppendPlace& place);

// What `known` needs of a file: who it is, its length and when it last changed.
bool SameFile(const StreamEnd& known, const struct stat& status);
// The file as `status` shows it, with `offset` as its end.
StreamEnd SnapshotOf(const struct stat& status, uint64_t offset);

// Writes `bytes` at the place in one piece and flushes them to the disk. When they end before the
// old length (an end mark had bytes after it), the same write puts a byte 26 after them, and the
// file is then cut after them and flushed again: whenever the process stops, the file reads as
// before or with the new bytes, never with the old bytes after them. When the write, the flush or
// the cut fails, the overwritten bytes and the old length are put back. Every signal that can be
// held waits until this is over. Returns 0, kFileChanged with nothing written when the guard does
// not hold, or the errno of the first failure.
int CommitAppend(FileSystem& fs, int fd, const AppendPlace& place, const AppendGuard& guard,
                 std::string_view bytes);

}  // namespace platform
