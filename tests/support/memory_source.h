// A byte source of the item reader that gives bytes from memory at most `chunk` at a time, like a
// read that returns short, and ends the run by throwing ReaderFailure.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/items/item_reader.h"

struct ReaderFailure {
  int16_t number;
};

class MemorySource final : public platform::ByteSource {
 public:
  MemorySource(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  size_t Fill(char* buffer, size_t capacity) override {
    const size_t count = std::min({capacity, chunk_, bytes_.size() - given_});
    std::memcpy(buffer, bytes_.data() + given_, count);
    given_ += count;
    return count;
  }
  [[noreturn]] void Fail(int16_t number) override { throw ReaderFailure{number}; }
  size_t Given() const { return given_; }

 private:
  std::string bytes_;
  size_t chunk_;
  size_t given_ = 0;
};
