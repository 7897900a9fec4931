// Appending to a file that must never lose data: where the new bytes go, and committing them so
// that a reader sees the file as before or with all of them, whatever stops the program and
// whatever another program does to the file meanwhile.
//
// The contract of an append, kept by CommitAppend:
// - Place. The new bytes go where the file's first byte 26 (the end mark) is, else at its end.
// - End mark. A file that had an end mark keeps one right after the new bytes, so that whatever
//   lay behind the old mark stays unread; a file without one gets none.
// - Commit. The new bytes are written first with their first byte replaced by an end mark, so
//   that no reader sees any of them, and flushed; then that one byte is written, and flushed. The
//   file is never cut on the way: a kill, a short write or a full disk at any point leaves the old
//   content or the whole new bytes readable, never a part of them.
// - Others that write the file. Just before the write, the file must still be the one found,
//   under its name, with the same length and times and the same bytes just before the place (the
//   last record's end, and the end mark). At the end of the file the kernel appends (append
//   mode), so bytes that another program appends meanwhile are kept before the new ones.
//   Before the first byte goes in, the staged bytes must still be where they were written, and
//   the bytes the place was decided on must still be there: those the reading saw before the
//   place, and before the staged bytes a byte that asks for the same line end first (a record
//   appended in between may lie there). After the last flush the new bytes are read back where
//   they were written, and with a ChainProof the file must read as whole records from the record
//   they build on through them. When either proof fails, the new bytes are taken back as on a
//   failure and the result is kChangedDuringWrite. A program that takes no lock can thus make an
//   append fail, but never make it claim bytes that were not there, or that do not read, at its
//   last look. One moment stays open: another program's write between the last look at the
//   staged bytes and the write of the first byte gets that byte in its own bytes; the append then
//   finds its bytes gone and says so, but cannot know what that byte covered.
// - Failure. A failing write or flush takes back only the new bytes, and only while the file
//   still holds them and ends where they left it: the bytes they covered are put back and the
//   length they added is cut (bytes appended in the instant between that look and the cut would
//   go with it; no call can cut only up to a length that is still the one seen). When another
//   program appended after them, they are never hidden behind an end mark of theirs: at the
//   file's end they turn into blanks, which a reader passes over before the next item, so that
//   the other program's bytes read; at an old end mark they go back behind a mark of their own,
//   as everything appended behind that mark never counted. The error is reported either way.
// - Signals. Every signal that can be held waits until the commit is over. When the bytes are
//   in, a program whose process ends with its run keeps them held until it is gone
//   (signals_after_commit.h); otherwise a held signal that would end the process by its default
//   action is taken away. Either way the caller's run ends right after the append, and its status
//   0 then tells that the bytes are in. A commit that fails delivers them as usual, and one that
//   a run's ending signal came before (SignalToEndTheRun) writes nothing and gives ECANCELED.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"
#include "platform/items/plain_records.h"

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
  // Bytes as the reading got them, starting at `seen_start`: those just before `offset` and the
  // end mark at it, when there is one. Another program that rewrites the file in place within the
  // times' resolution is seen by them.
  uint64_t seen_start = 0;
  std::string seen;
};

struct AppendPlace {
  uint64_t offset = 0;    // where the new bytes start
  uint64_t old_size = 0;  // the file's length before them
  bool new_line = false;  // a CR LF must go first: the byte before `offset` separates nothing
  bool readable = true;   // the descriptor can read the file: what is written is read back
};

// What the new bytes must read as once they are in: from `from`, the first byte of the record
// they build on, through their end, whole records of `shape` and nothing else. A program that
// rewrites the file in place without a lock may change the bytes before them between the last
// look and the write; the bytes must then not claim to be in.
struct ChainProof {
  bool wanted = false;
  uint64_t from = 0;
  RecordShape shape;
};

// What must still hold just before the new bytes are written; else nothing is written.
struct AppendGuard {
  const char* path = nullptr;  // still leads to the file
  StreamEnd expected;          // the file still looks like this (SameFile)
};

// CommitAppend's result when the guard no longer holds: another program replaced or wrote the file.
inline constexpr int kFileChanged = -1;
// CommitAppend's result when the new bytes are no longer where they were written, before or after
// the commit: another program wrote the file during the write.
inline constexpr int kChangedDuringWrite = -2;

// Whether the guard still holds for the open file `fd`: 0, kFileChanged when the name leads
// elsewhere, the file no longer looks as expected or its `seen` bytes differ, or the errno of a
// failing look. The file may have been replaced under its name, or written by a program that
// takes no lock: new bytes would then land on someone else's, or build on a last record that is
// no longer the last. The length is looked at last, so that CommitAppend can check right before
// its write.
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

// Commits `bytes` at the place as the contract at the top of this file says. Returns 0 once they
// are in the file, kFileChanged with nothing written when the guard does not hold,
// kChangedDuringWrite when another program wrote over them, or the errno of the first failure.
// With a `chain` wanted, the bytes must also read as it says once they are in.
int CommitAppend(FileSystem& fs, int fd, const AppendPlace& place, const AppendGuard& guard,
                 std::string_view bytes, const ChainProof& chain = {});

}  // namespace platform
