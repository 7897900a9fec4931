// Child processes for the tests: the wizard itself, the replay tool and tools such as xdotool.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

using Deadline = std::chrono::steady_clock::time_point;

inline Deadline SecondsFromNow(int seconds) {
  return std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

struct ChildOptions {
  std::string folder;                      // working folder; the test's own when empty
  std::map<std::string, std::string> env;  // set on top of the test's environment
  std::vector<std::string> unset_env;      // removed from it
  std::string stdout_path = "/dev/null";
  std::string stderr_path = "/dev/null";
};

class ChildProcess {
 public:
  // Starts the program (looked up in PATH when it has no slash). Fails the test when it cannot.
  ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A child still running is killed: no test leaves a process behind.
  ~ChildProcess();

  pid_t Pid() const { return pid_; }
  bool Running();
  // The exit status once the child has ended, or nothing when the deadline came first. A child
  // ended by a signal gives 128 + the signal's number.
  std::optional<int> WaitForExit(Deadline deadline);
  void Signal(int signal_number);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Runs a tool to its end (at most 10 s) and returns its exit status.
int RunTool(const std::vector<std::string>& argv, const ChildOptions& options = {});
