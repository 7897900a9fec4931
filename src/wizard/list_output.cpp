#include "wizard/list_output.h"

#include <sched.h>

#include <cstring>
#include <iostream>
#include <system_error>
#include <utility>

#include "platform/items/item_reader.h"
#include "wizard/list_records.h"
#include "wizard/plain_list_records.h"

namespace wizard {

namespace {

// Written out a block at a time.
constexpr size_t kBlockBytes = 64 * 1024;
// The longest line a plain record gives: its JSON, or its columns, which show a byte in at most
// four bytes and pad short texts only.
constexpr size_t kRecordMax = kPlainRecordJsonMax;
// Jobs handed over and not yet done, at most: the reading waits beyond, until half of them are
// done, so that the two threads do not wake each other for every job.
constexpr size_t kQueuedJobs = 8;

}  // namespace

ListOutput::ListOutput(bool json)
    : json_(json), block_(new char[kBlockBytes + kRecordMax]), out_(block_.get()) {
  // On one processor a second thread would only take turns with the reading, and cost the copies.
  cpu_set_t processors;
  CPU_ZERO(&processors);
  if (::sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) < 2) {
    return;
  }
  try {
    worker_ = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
    // No thread to be had: each job is done as it is handed over.
  }
}

ListOutput::~ListOutput() {
  HandLines();
  if (worker_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  WriteOut();
}

void ListOutput::AddPlain(std::string_view bytes, uint64_t records, uint64_t first_line) {
  HandLines();
  Job job{Kind::kPlain, {}, records, first_line};
  {
    const std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      job.bytes = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  job.bytes.assign(bytes.data(), bytes.size() + platform::ItemReader::kReadSlack);
  Hand(std::move(job));
}

void ListOutput::AddLine(std::string_view line) {
  lines_ += line;
  lines_ += '\n';
  if (lines_.size() >= kBlockBytes) {
    HandLines();
  }
}

void ListOutput::HandLines() {
  if (!lines_.empty()) {
    Hand(Job{Kind::kLines, std::exchange(lines_, {}), 0, 0});
  }
}

void ListOutput::Hand(Job job) {
  if (!worker_.joinable()) {
    Do(job);
    return;
  }
  {
    std::unique_lock lock(mutex_);
    if (jobs_.size() >= kQueuedJobs) {
      changed_.wait(lock, [&] { return jobs_.size() <= kQueuedJobs / 2; });
    }
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void ListOutput::Work() {
  for (;;) {
    Job job;
    bool room = false;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !jobs_.empty() || ending_; });
      if (jobs_.empty()) {
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
      room = jobs_.size() == kQueuedJobs / 2;
    }
    if (room) {
      changed_.notify_all();
    }
    Do(job);
    if (job.kind == Kind::kPlain) {
      const std::lock_guard lock(mutex_);
      spare_.push_back(std::move(job.bytes));
    }
  }
}

void ListOutput::Do(const Job& job) {
  if (job.kind == Kind::kLines) {
    WriteOut();
    std::cout.write(job.bytes.data(), static_cast<std::streamsize>(job.bytes.size()));
    return;
  }
  // Plain records straight from their bytes: each one line, so their lines are counted on.
  const char* record = job.bytes.data();
  LineDigits line(job.first_line);
  ListRecord read;
  for (uint64_t i = 0; i < job.records; ++i, line.Next()) {
    if (json_) {
      record = WritePlainRecordJson(record, line, out_);
    } else {
      record = ReadPlainRecord(record, read);
      const std::string row = RecordColumns({job.first_line + i, read});
      std::memcpy(out_, row.data(), row.size());
      out_ += row.size();
      *out_++ = '\n';
    }
    if (out_ - block_.get() >= static_cast<ptrdiff_t>(kBlockBytes)) {
      WriteOut();
    }
  }
}

void ListOutput::WriteOut() {
  std::cout.write(block_.get(), out_ - block_.get());
  out_ = block_.get();
}

}  // namespace wizard
