// Runs the wizard-replay tool, or another program, as its own process to its end, in a given
// folder, and collects what it left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ReplayResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
};

struct ReplayLimits {
  uint64_t address_space_bytes = 0;  // the child's RLIMIT_AS, as prlimit --as sets it; 0: none
  int kill_after_ms = 0;             // SIGKILL once it has run this long; 0: never
  uint64_t file_size_bytes = 0;      // the child's RLIMIT_FSIZE; 0: none
};

// Whether this build runs under the address sanitizer, which reserves far more address space
// than an address-space limit of a test leaves.
inline bool AddressSanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// Runs `program` (looked up in PATH when it has no slash) with `args` in the folder `dir` (its
// current directory), with standard input holding exactly `input`, through child_process.h.
// Standard output and error go to files outside `dir`.
ReplayResult RunProcess(const std::string& program, const std::filesystem::path& dir,
                        const std::vector<std::string>& args, const std::string& input = "",
                        const ReplayLimits& limits = {});

// RunProcess for WIZARD_REPLAY.
ReplayResult RunReplay(const std::filesystem::path& dir, const std::vector<std::string>& args,
                       const std::string& input = "", const ReplayLimits& limits = {});
