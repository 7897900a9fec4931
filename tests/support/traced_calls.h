// The system calls that strace logged (one process, no -f), each named with which call of that
// name it was, so that strace can inject a fault or a signal at exactly that call again.
#pragma once

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct TracedCall {
  std::string name;
  int occurrence;  // from 1, counted over the whole log
};

// The calls of the log at `log_path` from the first for whose line `starts` is true, to the first
// whose line `ends` is true (that one included), or to the end of the log. Signals, the exit and
// the rest of an interrupted call are no calls.
inline std::vector<TracedCall> TracedCalls(
    const std::string& log_path, const std::function<bool(const std::string& line)>& starts,
    const std::function<bool(const std::string& line)>& ends) {
  std::ifstream lines(log_path, std::ios::binary);
  std::map<std::string, int> seen;
  std::vector<TracedCall> calls;
  bool started = false;
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.find('(');
    if (open == std::string::npos || open == 0 ||
        line.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != open) {
      continue;
    }
    const std::string name = line.substr(0, open);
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
