// One in-process run of the wizard on the headless backend, with a given folder (that holds the
// list file "desktop") as its working directory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/headless/script.h"
#include "platform/screen/surface.h"
#include "wizard/startup.h"
#include "working_directory.h"

using wizard::RunWizard;

namespace wizard_test {

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct RunResult {
  int status = -1;
  std::vector<std::string> events;  // the trace's events without their times
  platform::Surface screen;         // as the run left it
  bool pointer_visible = false;
  std::string report;  // what the run-time error report wrote

  // "end normal", "end script" or "end error N".
  std::string End() const { return events.empty() ? "" : events.back(); }
  int Count(const std::string& word) const {
    int count = 0;
    for (const std::string& event : events) {
      count += event.rfind(word + ' ', 0) == 0 ? 1 : 0;
    }
    return count;
  }
};

// Runs `body` as one run of the program on the script with `folder` as the working directory.
inline RunResult RunScriptBody(const std::filesystem::path& folder, const std::string& script,
                               const std::function<void(platform::Machine&)>& body,
                               platform::FileSystem& fs = platform::PosixFileSystem()) {
  RunResult result;
  std::vector<platform::headless::ScriptStep> steps;
  platform::headless::ScriptError error;
  if (!platform::headless::ParseScript(script, steps, error)) {
    ADD_FAILURE() << "script line " << error.line << ": " << error.reason;
    return result;
  }
  std::ostringstream trace;
  std::ostringstream report;
  platform::headless::HeadlessOptions options;
  options.trace = &trace;
  options.report = &report;
  options.keep_final_surface = true;
  platform::headless::HeadlessHost host(std::move(steps), options);
  {
    WorkingDirectory guard(folder.string());
    result.status = wizard::RunProgram(host, fs, body);
  }
  result.report = report.str();
  if (host.FinalSurface() != nullptr) {
    result.screen = *host.FinalSurface();
  } else {
    ADD_FAILURE() << "the run left no screen";
  }
  result.pointer_visible = host.PointerVisible();
  std::istringstream lines(trace.str());
  std::string line;
  while (std::getline(lines, line)) {
    const size_t space = line.find(' ');
    result.events.push_back(space == std::string::npos ? line : line.substr(space + 1));
  }
  return result;
}

// Runs the wizard on the script with `folder` as the working directory, so that it reads and
// appends `folder`/desktop through `fs`.
inline RunResult RunScript(const std::filesystem::path& folder, const std::string& script,
                           platform::FileSystem& fs = platform::PosixFileSystem()) {
  return RunScriptBody(folder, script, wizard::MainSequence, fs);
}

}  // namespace wizard_test
