// The item reader of sequential files: delimited texts and integers parsed from a stream of bytes
// that comes in chunks. It knows nothing of files or the run, so the fuzzer can drive it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Where the reader's bytes come from, and where its errors go.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Puts up to `capacity` next bytes into `buffer` and returns their count; 0 at the stream's
  // end. A failing read does not return (it ends the run).
  virtual size_t Fill(char* buffer, size_t capacity) = 0;
  // Ends the run with the run-time error `number`; never returns.
  [[noreturn]] virtual void Fail(int16_t number) = 0;
};

// Reads items as the list file holds them: separated by commas and line ends, a text either in
// double quotes or bare, an integer in decimal (with fraction and exponent), &H hexadecimal or
// &O octal. The first byte 26 (Ctrl-Z) is the end of the stream and is never consumed. A line
// feed without a carriage return before it counts as a line end, as CR LF does.
class ItemReader {
 public:
  // The longest text that a string can hold.
  static constexpr size_t kMaxTextLength = 32767;

  ItemReader(ByteSource& source, size_t buffer_size);

  // Fails with "Input past end of file" when no item is left, "Overflow" when the value is
  // outside -32768..32767.
  void ReadInteger(int16_t& value);
  // Fails with "Input past end of file" when no item is left, "Out of string space" when the
  // text is longer than kMaxTextLength.
  void ReadString(std::string& value);
  // True when the next byte does not exist or is 26.
  bool AtEnd();
  // Bytes consumed so far; never more than the source gave.
  uint64_t Consumed() const { return consumed_before_buffer_ + position_; }

 private:
  static constexpr int kEnd = -1;

  // The next byte (0..255) without consuming it, or kEnd at the stream's end or a 26.
  int Peek() {
    if (position_ == length_ && !Refill()) {
      return kEnd;
    }
    const auto byte = static_cast<unsigned char>(buffer_[position_]);
    return byte == kEndMark ? kEnd : byte;
  }
  void Skip() { ++position_; }
  bool Refill();

  void SkipBlanks();
  void StartItem();
  void EndLine();
  void ReadQuotedText(std::string& value);
  void ReadBareText(std::string& value);

  static constexpr unsigned char kEndMark = 26;

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t position_ = 0;
  size_t length_ = 0;
  uint64_t consumed_before_buffer_ = 0;
  bool source_done_ = false;
};

}  // namespace platform
