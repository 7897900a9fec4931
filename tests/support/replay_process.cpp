#include "replay_process.h"

#include <signal.h>
#include <sys/resource.h>

#include "child_process.h"
#include "temp_dir.h"

ReplayResult RunReplay(const std::filesystem::path& dir, const std::vector<std::string>& args,
                       const std::string& input, const ReplayLimits& limits) {
  return RunProcess(WIZARD_REPLAY, dir, args, input, limits);
}

ReplayResult RunProcess(const std::string& program, const std::filesystem::path& dir,
                        const std::vector<std::string>& args, const std::string& input,
                        const ReplayLimits& limits) {
  const TempDir io;
  ChildOptions options;
  options.folder = dir.string();
  options.input = input;
  options.stdout_path = (io / "stdout").string();
  options.stderr_path = (io / "stderr").string();
  if (limits.address_space_bytes != 0) {
    options.limits.push_back({RLIMIT_AS, limits.address_space_bytes});
  }
  if (limits.file_size_bytes != 0) {
    options.limits.push_back({RLIMIT_FSIZE, limits.file_size_bytes});
  }
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess child(argv, options);
  ReplayResult result;
  if (limits.kill_after_ms == 0) {
    result.status = child.Wait();
  } else if (const std::optional<int> status =
                 child.WaitForExit(MillisecondsFromNow(limits.kill_after_ms))) {
    result.status = *status;
  } else {
    child.Signal(SIGKILL);
    result.status = child.Wait();
  }
  result.out = io.Read("stdout");
  result.err = io.Read("stderr");
  return result;
}
