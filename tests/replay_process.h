// Runs the wizard-replay tool, or another of the project's programs, as its own process, in a given
// folder, and collects what it left.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ReplayResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
};

// Runs `program` with `args` in the folder `dir` (its current directory), with standard input
// holding exactly `input`. Standard output and error go to files outside `dir`.
ReplayResult RunProcess(const std::string& program, const std::filesystem::path& dir,
                        const std::vector<std::string>& args, const std::string& input = "");

// RunProcess for WIZARD_REPLAY.
ReplayResult RunReplay(const std::filesystem::path& dir, const std::vector<std::string>& args,
                       const std::string& input = "");
