// The two scans a reading that reports places makes over every byte of a long list: counting its
// line feeds, and looking for the bytes of one record. Both at the speed of reading, through SSE2
// where the machine has it (every x86-64 machine does).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The line feeds in [begin, end).
uint64_t CountLineFeeds(const char* begin, const char* end);

// Finds the first place where `bytes` occur. Each place is first tried on two of their bytes
// that lists seldom hold at once (letters, not quotes, commas, digits or path signs), sixteen
// places at a time; only where both agree are all the bytes compared.
class BytesFinder {
 public:
  explicit BytesFinder(std::string_view bytes = {});
  bool Empty() const { return bytes_.empty(); }
  // The first place in [begin, end) where the bytes begin, or nullptr.
  const char* Find(const char* begin, const char* end) const;

 private:
  std::string bytes_;
  size_t first_ = 0;  // the two bytes tried first
  size_t second_ = 0;
};

}  // namespace platform
