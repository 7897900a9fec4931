// What an append proves beside a program that rewrites the file in place without a lock: before
// the commit byte, that the bytes its place was decided on are still there; after it, that the
// new bytes read as whole records with the record they build on. Either failing means that the
// new bytes do not stand where they were meant to, and the commit takes them back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/file_append.h"
#include "platform/files/file_system.h"
#include "platform/items/item_reader.h"

namespace platform {

class AppendProofs {
 public:
  // Everything either proof needs is allocated here, before the commit: memory running out must
  // not stop a commit half-way.
  AppendProofs(const AppendPlace& place, const AppendGuard& guard, const ChainProof& chain);
  AppendProofs(const AppendProofs&) = delete;
  AppendProofs& operator=(const AppendProofs&) = delete;

  // The staged bytes went to `start`. The bytes that the reading saw before the place are still
  // there, at their offsets, and the byte before `start` asks for the same line end first (a
  // record that another program appended in between may lie there). 0, kChangedDuringWrite, or
  // the errno of a failing read.
  int BeforeTheCommit(FileSystem& fs, int fd, uint64_t start);
  // From the record the new bytes build on through `end`, where they end, the file reads as
  // whole records of the chain's shape, the last one ending at `end`. 0 or kChangedDuringWrite.
  int AfterTheCommit(FileSystem& fs, int fd, uint64_t end);

 private:
  // The file from one offset to another, read as the proof goes.
  class Range final : public ByteSource {
   public:
    void Start(FileSystem& fs, int fd, uint64_t from, uint64_t end);
    size_t Fill(char* buffer, size_t capacity) override;
    [[noreturn]] void Fail(int16_t number) override;

   private:
    FileSystem* fs_ = nullptr;
    int fd_ = -1;
    uint64_t offset_ = 0;
    uint64_t end_ = 0;
  };

  const AppendPlace& place_;
  const AppendGuard& guard_;
  const ChainProof& chain_;
  std::string before_;  // the file before the place as read now, to be compared with the seen
  Range range_;
  ItemReader reader_;
  std::string text_;  // room for the longest text
};

}  // namespace platform
