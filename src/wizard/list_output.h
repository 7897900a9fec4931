// The answer of "list", formatted and written out by a thread of its own while the reading goes on:
// on a machine with two processors a long list is read and written at the same time (on one, or
// where no thread can be started, each part is written as it is handed over). What is handed over
// is written out in the order it was handed over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace wizard {

class ListOutput {
 public:
  // `json`: plain records as JSON lines, else in the columns for people.
  explicit ListOutput(bool json);
  // Writes out what is left and ends the thread.
  ~ListOutput();
  ListOutput(const ListOutput&) = delete;
  ListOutput& operator=(const ListOutput&) = delete;

  // Plain records as the reading passes them over (ReadListRecords' PlainRecordsSeen), copied
  // with the bytes after them that may be read.
  void AddPlain(std::string_view bytes, uint64_t records, uint64_t first_line);
  // A line of its own: the titles, or a record read item by item.
  void AddLine(std::string_view line);

 private:
  enum class Kind { kPlain, kLines };
  struct Job {
    Kind kind = Kind::kLines;
    std::string bytes;  // the records, or lines each ended by a line feed
    uint64_t records = 0;
    uint64_t first_line = 0;
  };

  void Hand(Job job);
  void HandLines();
  void Work();
  void Do(const Job& job);
  void WriteOut();

  const bool json_;
  // The block being filled, written out when it is full.
  std::unique_ptr<char[]> block_;
  char* out_;
  std::string lines_;  // lines handed over since the last job: handed on together

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::vector<std::string> spare_;  // the bytes of jobs done, to be filled again
  bool ending_ = false;
  std::thread worker_;  // not joinable without a thread: jobs are done at once
};

}  // namespace wizard
