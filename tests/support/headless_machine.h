// A machine on the headless host, for calling the services directly in a test. Unless a test
// gives its own steps, the script is long enough that it never runs out during the test.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/program_end.h"

inline std::vector<platform::headless::ScriptStep> IdleSteps(size_t count = 10'000) {
  return std::vector<platform::headless::ScriptStep>(count);  // steps that do nothing
}

struct HeadlessMachine {
  explicit HeadlessMachine(std::vector<platform::headless::ScriptStep> steps = IdleSteps())
      : host(std::move(steps), Options()), machine(host) {}

  std::vector<std::string> TraceLines() const {
    std::vector<std::string> lines;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  std::ostringstream trace;
  std::ostringstream report;
  platform::headless::HeadlessHost host;
  platform::Machine machine;

 private:
  platform::headless::HeadlessOptions Options() {
    platform::headless::HeadlessOptions options;
    options.trace = &trace;
    options.report = &report;
    return options;
  }
};

// Runs `action` and returns how the program ended, or nothing when it returned normally.
template <typename Action>
std::optional<platform::ProgramEnd> EndOf(Action&& action) {
  try {
    action();
  } catch (const platform::ProgramEnd& end) {
    return end;
  }
  return std::nullopt;
}
