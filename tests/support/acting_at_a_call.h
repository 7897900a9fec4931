// Another program acting on the list at one chosen system call of a Finish: the file-system seam
// counts the calls and acts once, right before the call of a given number. Going through every
// number puts the other program at each moment where a race could hurt, without any timing.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/file_system.h"

namespace list_test {

class ActingAtACallFileSystem : public platform::FileSystem {
 public:
  // `call` counts from 1; 0 never acts and only records the calls.
  ActingAtACallFileSystem(int call, std::function<void()> act)
      : call_(call), act_(std::move(act)) {}

  bool Acted() const { return acted_; }
  // Every call made, one name each ("pwrite 1", "fsync"), in order.
  const std::vector<std::string>& Calls() const { return calls_; }
  // The call the other program acted before, for a failure's message.
  std::string ActedBefore() const {
    return acted_ ? "before call " + std::to_string(call_) + ", " + calls_[call_ - 1] : "never";
  }

  int Open(const char* path, int flags, mode_t mode) override {
    Before("open");
    return FileSystem::Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, size_t count) override {
    Before("read");
    return FileSystem::Read(fd, buffer, count);
  }
  ssize_t Pread(int fd, void* buffer, size_t count, off_t offset) override {
    Before("pread");
    return FileSystem::Pread(fd, buffer, count, offset);
  }
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    Before("write " + std::to_string(count));
    return FileSystem::Write(fd, buffer, count);
  }
  ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset) override {
    Before("pwrite " + std::to_string(count));
    return FileSystem::Pwrite(fd, buffer, count, offset);
  }
  off_t Lseek(int fd, off_t offset, int whence) override {
    Before("lseek");
    return FileSystem::Lseek(fd, offset, whence);
  }
  int Fsync(int fd) override {
    Before("fsync");
    return FileSystem::Fsync(fd);
  }
  int Ftruncate(int fd, off_t length) override {
    Before("ftruncate");
    return FileSystem::Ftruncate(fd, length);
  }
  int Flock(int fd, int operation) override {
    Before("flock");
    return FileSystem::Flock(fd, operation);
  }
  int FcntlLock(int fd, int command, struct flock* lock) override {
    Before("fcntl");
    return FileSystem::FcntlLock(fd, command, lock);
  }
  int Fstat(int fd, struct stat* status) override {
    Before("fstat");
    return FileSystem::Fstat(fd, status);
  }
  int Stat(const char* path, struct stat* status) override {
    Before("stat");
    return FileSystem::Stat(path, status);
  }
  int Close(int fd) override {
    Before("close");
    return FileSystem::Close(fd);
  }

 private:
  void Before(std::string call) {
    calls_.push_back(std::move(call));
    if (static_cast<int>(calls_.size()) == call_) {
      acted_ = true;
      act_();
    }
  }

  int call_;
  std::function<void()> act_;
  std::vector<std::string> calls_;
  bool acted_ = false;
};

// Runs `attempt(call)` for call 1, 2, ... until it returns false: the run in which the other
// program never acted, because the Finish made fewer calls. A bound stops a Finish that would
// never end from holding the test forever; it is far above the calls of the lists used here.
inline void ForEachCall(const std::function<bool(int call)>& attempt) {
  constexpr int kMostCalls = 5000;
  int call = 1;
  while (call <= kMostCalls && attempt(call)) {
    ++call;
  }
  if (call > kMostCalls) {
    ADD_FAILURE() << "the Finish made more than " << kMostCalls << " calls";
  }
}

// The number (from 1) of the last call named `name` in `calls`, or 0.
inline int LastCallNamed(const std::vector<std::string>& calls, const std::string& name) {
  for (size_t i = calls.size(); i > 0; --i) {
    if (calls[i - 1] == name) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

}  // namespace list_test
