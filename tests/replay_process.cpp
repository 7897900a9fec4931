#include "replay_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "exit_status.h"
#include "temp_dir.h"

namespace {

// In the child only: any failure before exec leaves with a status no test expects.
[[noreturn]] void RunChild(const std::string& program, const std::filesystem::path& dir,
                           const TempDir& io, const std::vector<std::string>& args,
                           const ReplayLimits& limits) {
  const int in = ::open((io / "stdin").c_str(), O_RDONLY);
  const int out = ::open((io / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open((io / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
      ::dup2(err, 2) < 0 || ::chdir(dir.c_str()) != 0) {
    ::_exit(126);
  }
  if (limits.address_space_bytes != 0) {
    const rlimit limit{limits.address_space_bytes, limits.address_space_bytes};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) {
      ::_exit(126);
    }
  }
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// Waits for the child, killing it once `kill_after_ms` have passed (when not 0).
int WaitForChild(pid_t child, int kill_after_ms) {
  int wait_status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kill_after_ms);
  for (;;) {
    const pid_t done = ::waitpid(child, &wait_status, kill_after_ms == 0 ? 0 : WNOHANG);
    if (done == child) {
      return wait_status;
    }
    if (done < 0 && errno != EINTR) {
      throw std::runtime_error("waitpid failed");
    }
    if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      kill_after_ms = 0;  // and wait for it
    } else if (done == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

}  // namespace

ReplayResult RunReplay(const std::filesystem::path& dir, const std::vector<std::string>& args,
                       const std::string& input, const ReplayLimits& limits) {
  return RunProcess(WIZARD_REPLAY, dir, args, input, limits);
}

ReplayResult RunProcess(const std::string& program, const std::filesystem::path& dir,
                        const std::vector<std::string>& args, const std::string& input,
                        const ReplayLimits& limits) {
  const TempDir io;
  io.Write("stdin", input);
  const pid_t child = ::fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    RunChild(program, dir, io, args, limits);
  }
  const int wait_status = WaitForChild(child, limits.kill_after_ms);
  ReplayResult result;
  result.status = ExitStatus(wait_status);
  result.out = io.Read("stdout");
  result.err = io.Read("stderr");
  return result;
}
