// Makes a folder the working directory until the guard goes, then puts the old one back.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path)
      : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (previous_ < 0 || ::chdir(path.c_str()) != 0) {
      if (previous_ >= 0) {
        ::close(previous_);
      }
      throw std::runtime_error("cannot change to " + path);
    }
  }
  ~WorkingDirectory() {
    if (::fchdir(previous_) != 0) {
      std::abort();  // every later test would run in the wrong place
    }
    ::close(previous_);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  int previous_;
};
