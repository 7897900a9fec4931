// The programs that finish a list, run under strace: the calls they make, named so that strace
// can put a fault at one of them (`-e inject=NAME:...:when=N`).
#pragma once

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "list_support.h"

namespace list_test {

// The name of the system call that a line of strace's log shows, or "" for a signal, the exit
// or the rest of an interrupted call.
inline std::string CallNameOf(const std::string& line) {
  const size_t open = line.find('(');
  if (open == std::string::npos || open == 0 ||
      line.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != open) {
    return "";
  }
  return line.substr(0, open);
}

// One system call of a run: its name, and which call of that name it is (from 1).
struct TracedCall {
  std::string name;
  int occurrence;
};

// The calls of the log at `log_path` from the first for whose line `starts` is true, to the first
// whose line `ends` is true (that one included), or to the end of the log. Signals, the exit and
// the rest of an interrupted call are no calls.
inline std::vector<TracedCall> TracedCalls(
    const std::string& log_path, const std::function<bool(const std::string& line)>& starts,
    const std::function<bool(const std::string& line)>& ends) {
  std::istringstream lines(ReadBytes(log_path).value_or(""));
  std::map<std::string, int> seen;
  std::vector<TracedCall> calls;
  bool started = false;
  for (std::string line; std::getline(lines, line);) {
    const std::string name = CallNameOf(line);
    if (name.empty()) {
      continue;
    }
    const int occurrence = ++seen[name];
    started = started || starts(line);
    if (started && name != "exit_group") {
      calls.push_back({name, occurrence});
      if (ends(line)) {
        break;
      }
    }
  }
  return calls;
}

// The calls that strace logged from the first one that opens the list on. With `to_the_end`,
// every call up to the exit; otherwise up to the close of that descriptor, which lets the lock
// go: after it the process holds nothing of the list.
inline std::vector<TracedCall> CallsFromTheListsOpen(const std::string& log, bool to_the_end) {
  std::string lock_close;  // the call that ends the Finish, once its open is seen
  return TracedCalls(
      log,
      [&](const std::string& line) {
        const size_t result = line.rfind(" = ");
        if (line.find("\"desktop\"") == std::string::npos || result == std::string::npos) {
          return false;
        }
        lock_close = "close(" + std::to_string(std::stoi(line.substr(result + 3))) + ")";
        return true;
      },
      [&](const std::string& line) { return !to_the_end && line.starts_with(lock_close); });
}

// The programs that finish a list: the replay program on the Finish script (finish.script in
// the folder it runs in), and the command that appends without a window.
struct Program {
  const char* name;
  std::vector<std::string> command;
};

inline std::vector<Program> FinishingPrograms() {
  std::vector<Program> programs = {{"the replay", {WIZARD_REPLAY, "finish.script"}}};
#ifdef WIZARD_APP
  programs.push_back(
      {"add", {WIZARD_APP, "add", "--command", "CMD", "--name", "NAME", "--icon", "ICON"}});
#endif
  return programs;
}

// `program` under strace with `options`. The leak check at the exit of a sanitized build cannot
// work in a traced process, so it is off.
inline std::vector<std::string> Traced(const Program& program,
                                       const std::vector<std::string>& options) {
  std::vector<std::string> command = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace"};
  command.insert(command.end(), options.begin(), options.end());
  command.insert(command.end(), program.command.begin(), program.command.end());
  return command;
}

}  // namespace list_test
