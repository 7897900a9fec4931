// Sets environment variables for one test and puts the old values back when it ends.
#pragma once

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

#include "temp_dir.h"

class EnvironmentGuard {
 public:
  EnvironmentGuard() = default;
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
  ~EnvironmentGuard() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

  // Sets `name` to `value`, or unsets it for nothing.
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (saved_.find(name) == saved_.end()) {
      const char* old = ::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A home folder of the test's own, for it and the programs it starts, with XDG_CONFIG_HOME unset:
// nothing is remembered there until the test puts it there.
class PrivateHome {
 public:
  PrivateHome() {
    env_.Set("HOME", home_.Path().string());
    env_.Set("XDG_CONFIG_HOME", std::nullopt);
  }
  const TempDir& Folder() const { return home_; }
  // The remembered folder's file in it.
  std::string RememberedFile() const {
    return (home_ / ".config/shortcut-wizard/list-folder").string();
  }
  // Writes the remembered folder's file, making its folder.
  void Remember(const std::string& bytes) const {
    std::filesystem::create_directories(home_ / ".config/shortcut-wizard");
    home_.Write(".config/shortcut-wizard/list-folder", bytes);
  }
  EnvironmentGuard& Env() { return env_; }

 private:
  TempDir home_;
  EnvironmentGuard env_;
};
