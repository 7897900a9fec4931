// Another program that appends to the list without taking the lock, at the moment that hurts:
// right before the Finish's first write (after its last look at the list).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/files/file_system.h"

namespace list_test {

// Appends `bytes` to `path` in one write, through a descriptor of its own, with no lock.
inline void AppendWithoutTheLock(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Appends `line` to `path` once, right before the first write through this file system.
class AppendingAtTheWriteFileSystem : public platform::FileSystem {
 public:
  AppendingAtTheWriteFileSystem(std::string path, std::string line)
      : path_(std::move(path)), line_(std::move(line)) {}
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    Append();
    return FileSystem::Write(fd, buffer, count);
  }
  ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset) override {
    Append();
    return FileSystem::Pwrite(fd, buffer, count, offset);
  }

 private:
  void Append() {
    if (!appended_) {
      appended_ = true;
      AppendWithoutTheLock(path_, line_);
    }
  }
  std::string path_;
  std::string line_;
  bool appended_ = false;
};

}  // namespace list_test
