// Child processes for the tests: the wizard itself, the replay tool, tools such as xdotool, and
// copies of the test process that run one function. Every test starts its children here, and
// reads their ends the one way exit_status.h gives.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using Deadline = std::chrono::steady_clock::time_point;

inline Deadline SecondsFromNow(int seconds) {
  return std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

inline Deadline MillisecondsFromNow(int milliseconds) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

struct ChildOptions {
  std::string folder;                      // working folder; the test's own when empty
  std::map<std::string, std::string> env;  // set on top of the test's environment
  std::vector<std::string> unset_env;      // removed from it
  // Standard input holds exactly these bytes; /dev/null when there are none.
  std::optional<std::string> input;
  // Standard output and error go to these files (created or emptied; a relative path is taken
  // from the test's folder, not the child's). An empty path leaves the test's own stream; the same
  // path twice shares one open file, as 2>&1 does.
  std::string stdout_path = "/dev/null";
  std::string stderr_path = "/dev/null";
  // An open descriptor the child writes its standard output to instead; it stays the caller's.
  int stdout_fd = -1;
  // When set, the child waits for one byte from this descriptor before the program starts, so
  // that one write lets every waiting child go at once.
  int gate = -1;
  // Resource limits set in the child, soft and hard alike, as prlimit sets them.
  std::vector<std::pair<int, rlim_t>> limits;
};

class ChildProcess {
 public:
  // Starts the program (looked up in PATH when it has no slash). Fails the test when it cannot;
  // with a gate, that shows only once the child has ended, since it cannot start before.
  ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options);
  // Runs `body` in a copy of this process, which ends with what it returns. For faults that must
  // not touch the test process itself: limits, signals, memory running out.
  static ChildProcess Fork(const std::function<int()>& body, const ChildOptions& options = {});
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A child still running is killed: no test leaves a process behind.
  ~ChildProcess();

  pid_t Pid() const { return pid_; }
  bool Running();
  // The exit status once the child has ended, or nothing when the deadline came first. A child
  // ended by a signal gives 128 + the signal's number; one that could not start, 126 or 127.
  std::optional<int> WaitForExit(Deadline deadline);
  // The same, for as long as it takes.
  int Wait();
  void Signal(int signal_number);

 private:
  ChildProcess() = default;
  void Start(const std::vector<std::string>& argv, const std::function<int()>* body,
             const ChildOptions& options);
  void Ended(int wait_status);
  void ReadStartReport();

  pid_t pid_ = -1;
  std::optional<int> status_;
  int report_fd_ = -1;  // where the child tells why it could not start; closed once read
  std::string name_;
};

// Runs a tool to its end (at most 10 s) and returns its exit status.
int RunTool(const std::vector<std::string>& argv, const ChildOptions& options = {});
