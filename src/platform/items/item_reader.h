// The item reader of sequential files: delimited texts and integers parsed from a stream of bytes
// that comes in chunks. It knows nothing of files or the run, so the fuzzer can drive it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error_numbers.h"
#include "platform/items/byte_search.h"
#include "platform/items/plain_records.h"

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
// feed without a carriage return before it counts as a line end, as CR LF does. Blanks are
// spaces; a tab is an ordinary byte. An integer is rounded half to even; its exponent may be
// written with E or D; &H and &O digits are an unsigned value, so &HFFFF is out of range.
class ItemReader {
 public:
  // Where an item begins in the stream: its byte offset, and its line and column, each counted
  // from 1, lines ending at each line feed.
  struct Place {
    uint64_t offset = 0;
    uint64_t line = 1;
    uint64_t column = 1;
  };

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
  // Passes over the plain records of `shape` ahead (see plain_records.h), leaving the reader
  // where reading each of them item by item, with the end-of-file test after each, would leave
  // it; returns how many. It never fails on its own and never passes the last record of the
  // stream, so whatever the exact reading would do at the first record that is not plain, or at
  // the stream's end, it still does. Call it where the next item is the first of a record.
  // `passed`, when given, is set to the records' bytes, valid until the next reading; at least
  // kReadSlack bytes after them may be read (their values are of no use), so that a scan of
  // them may load whole words and vectors up to a byte inside the records.
  uint64_t SkipPlainRecords(RecordShape shape, std::string_view* passed = nullptr);
  static constexpr size_t kReadSlack = 128;
  // Keeps count of the lines passed, so that ItemStart() tells a line and column. Off by default:
  // a reading that names no place should not pay for counting.
  void TrackLines() { track_lines_ = true; }
  // The place of the first byte of the item read last (after its blanks); for an item that found
  // no byte, the place where the stream ran out. Lines and columns once TrackLines() was called
  // before the reading began.
  Place ItemStart() const { return item_start_; }
  // From now on SkipPlainRecords passes no record that holds `bytes`: those are left to be read
  // item by item. Empty: every plain record may be passed.
  void KeepRecordsHolding(std::string_view bytes);
  // Bytes consumed so far; never more than the source gave.
  uint64_t Consumed() const { return consumed_before_buffer_ + position_; }
  // True once the stream's end has been met and every byte before it consumed; Consumed() is then
  // where the stream ends.
  bool Finished() const { return source_done_ && position_ == length_; }
  // Where a byte after the last one consumed would be (lines and columns once TrackLines() was
  // called before the reading began), and the last byte consumed: -1 when there is none.
  Place NextPlace();
  int LastConsumedByte() const {
    return position_ > 0 ? static_cast<unsigned char>(buffer_[position_ - 1]) : last_byte_;
  }

 private:
  static constexpr int kEnd = -1;

  // The next byte (0..255) without consuming it, or kEnd at the stream's end.
  int Peek() {
    if (position_ == length_ && !Refill()) {
      return kEnd;
    }
    return static_cast<unsigned char>(buffer_[position_]);
  }
  void Skip() { ++position_; }
  // Takes the next chunk; the buffer then ends before the first 26 in it, and after that 26 the
  // source is never read again.
  bool Refill();

  // Counts the line feeds up to `position` of the buffer.
  void CountLinesTo(size_t position);
  // The first place of the buffer at or after `position` where the kept bytes begin; length_
  // when they are not in the rest of the buffer.
  size_t NextKeptAt(size_t position);

  void SkipBlanks() {
    while (Peek() == ' ') {
      Skip();
    }
  }
  // Skips the blanks before an item; fails when no byte is left for it.
  void StartItem() {
    if (Peek() == ' ') {
      SkipBlanks();
    }
    const bool found_nothing = Peek() == kEnd;
    if (track_lines_) {
      CountLinesTo(position_);
      item_start_ = {Consumed(), lines_ + 1, Consumed() - line_start_ + 1};
    } else {
      item_start_.offset = Consumed();
    }
    if (found_nothing) {
      source_.Fail(kInputPastEndOfFile);
    }
  }
  void EndLine();
  void SkipBlanksAndSeparator();
  void EndItemAt(const char* next);
  void ReadNumberText(int16_t& value);
  void ReadQuotedText(std::string& value);
  void ReadBareText(std::string& value);

  ByteSource& source_;
  size_t capacity_;
  // The buffer lies in `storage_`, aligned for the fast path's blocks.
  std::unique_ptr<char[]> storage_;
  char* buffer_;
  std::unique_ptr<PlainRecords> plain_;  // made at the first use
  size_t position_ = 0;
  size_t length_ = 0;
  int last_byte_ = -1;  // the last byte of the buffers before this one
  uint64_t consumed_before_buffer_ = 0;
  bool source_done_ = false;
  // Line counting: the line feeds before `counted_` of the buffer, and where the last line began.
  bool track_lines_ = false;
  size_t counted_ = 0;
  uint64_t lines_ = 0;
  uint64_t line_start_ = 0;
  Place item_start_;
  // Records that hold these bytes are never passed by SkipPlainRecords; where they were found
  // last in the buffer, from which place of it.
  BytesFinder kept_;
  size_t kept_from_ = 0;
  size_t kept_at_ = 0;
  bool kept_known_ = false;
};

}  // namespace platform
