// What one run keeps of its files between calls: the open ones by number, and where the last input
// file ended.
#pragma once

#include <array>
#include <memory>

#include "platform/files/file_append.h"
#include "platform/files/files.h"

namespace platform {

struct OpenFileState;  // one open file: its descriptor, mode, and reader or pending bytes

struct FileTable {
  FileTable();
  ~FileTable();
  // By number; empty where the number is free. An array, since every item read looks here.
  std::array<std::unique_ptr<OpenFileState>, kMaxFileNumber + 1> open;
  StreamEnd last_input_end;
  // Where the item that a failed read of an input file was reading began, kept past the end of
  // the run that the failure ends.
  ItemReader::Place failed_item;
};

}  // namespace platform
