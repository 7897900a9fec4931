// Sequential text files: delimited items read from a file and appended to it, under file numbers.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"
#include "platform/items/item_reader.h"
#include "platform/items/plain_records.h"

namespace platform {

class FileLock;
struct Machine;
struct ChainProof;

enum FileMode : int16_t {
  kInputMode = 1,
  kAppendMode = 8,
};

// File numbers run from 1 to 255; the wizard uses 1.
inline constexpr int16_t kMaxFileNumber = 255;

// Every failure ends the program through RunTimeError with the number that fits the OS error.
// Names have no case, as OpenDescriptor says; the file keeps the name its folder gives it.
//
// Only a regular file (after following links) is opened; anything else is a "Path/File access
// error", found before a byte is read or written. Input reads the file from its first byte through
// a buffer. Append never creates the file. Its writing place is the first byte 26 (Ctrl-Z) in the
// file, wherever it lies, else the end; a CR LF goes first when the byte before that place ends no
// line and is no comma. The new bytes stay in memory until the file is closed, then are committed
// as file_append.h's contract says (behind an end mark first, then shown by their first byte, read
// back, taken back on a failure). A commit that finds the file changed by another program
// during the write ends the run with "Device I/O error".
//
// Just before the write the file must still be the one the place was found in, unchanged, and
// its name must still lead to it; else nothing is written and CloseFile ends the run with
// "Device I/O error".
void OpenFile(Machine& machine, const std::string& name, int16_t number, int16_t mode);
void CloseFile(Machine& machine, int16_t number);
// Closes the file like CloseFile, for an append built on what the last input file read. Its bytes
// are written only to the file that `lock` holds and that input read to its end, while that file
// is unchanged since it was opened for the reading (the bytes the reading found just before its
// end included) and its name still leads to it. Otherwise nothing is written and the result is
// false, so that the caller can read the file again. Once committed, the bytes must read as
// `chain` says, or they are taken back and the run ends with "Device I/O error".
bool CloseFileIfUnchanged(Machine& machine, int16_t number, const FileLock& lock,
                          const ChainProof& chain);
void CloseAllFiles(Machine& machine);
// Closes every open file without writing anything out or reporting: the end of a failed run.
void AbandonAllFiles(Machine& machine) noexcept;
// What a read of an input file throws, instead of ending the run, when it fails while the file
// is no longer the one opened, as it was opened: the failure may be a record that another
// program was still writing. The caller closes the file and may read it again.
struct InputChanged {};

int16_t AtEndOfFile(Machine& machine, int16_t number);
void ReadIntegerItem(Machine& machine, int16_t number, int16_t& value);
void ReadStringItem(Machine& machine, int16_t number, std::string& value);
// Passes over the plain records of `shape` ahead, where the next item is a record's first, as
// reading them item by item with the end test after each would; the last record of the file is
// always left to be read. Fails only as the next read would. Returns how many it passed;
// `passed`, when given, shows their bytes as ItemReader::SkipPlainRecords does.
uint64_t SkipPlainRecords(Machine& machine, int16_t number, RecordShape shape,
                          std::string_view* passed = nullptr);
// For readings that report where they are: counts the lines of the input file from here on
// (call it right after opening), so that InputItemPlace tells lines and columns.
void TrackInputLines(Machine& machine, int16_t number);
// Where the item read last from the input file began (ItemReader::ItemStart).
ItemReader::Place InputItemPlace(Machine& machine, int16_t number);
// Where the next byte of the input file would be read, and the last byte read (-1: none yet).
ItemReader::Place InputNextPlace(Machine& machine, int16_t number, int& last_byte);
// SkipPlainRecords passes no record of the input file that holds `bytes`.
void KeepRecordsHolding(Machine& machine, int16_t number, std::string_view bytes);
void WriteIntegerItem(Machine& machine, int16_t number, int16_t value, bool last);
void WriteStringItem(Machine& machine, int16_t number, const std::string& text, bool last);

// The run-time error for an errno of the operating system (EWOULDBLOCK here is not a lock's).
int16_t ErrorForErrno(int error);

// Opens `name` as OpenFile does, with `access` (O_RDONLY and the like), without blocking on a
// named pipe and without taking a terminal (a regular file ignores both); -1 and errno on failure.
// The name has no case, as on DOS (any_case.h): the one regular file of that name in any case is
// opened, spelled as its folder spells it (told in `opened`); two or more give ENOTUNIQ, which is
// a "Path/File access error".
int OpenDescriptor(FileSystem& fs, const std::string& name, int access,
                   std::string* opened = nullptr);
// Takes the status of the open `fd`: 0 for a regular file, else the error's number. A pipe, a
// device or a folder is no list: reading one may never end, and writing one would write over
// whatever it holds.
int16_t RegularFileError(FileSystem& fs, int fd, struct stat& status);

}  // namespace platform
