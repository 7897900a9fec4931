#include "replay_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "temp_dir.h"

namespace {

// In the child only: any failure before exec leaves with a status no test expects.
[[noreturn]] void RunChild(const std::string& program, const std::filesystem::path& dir,
                           const TempDir& io, const std::vector<std::string>& args) {
  const int in = ::open((io / "stdin").c_str(), O_RDONLY);
  const int out = ::open((io / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open((io / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
      ::dup2(err, 2) < 0 || ::chdir(dir.c_str()) != 0) {
    ::_exit(126);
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

}  // namespace

ReplayResult RunReplay(const std::filesystem::path& dir, const std::vector<std::string>& args,
                       const std::string& input) {
  return RunProcess(WIZARD_REPLAY, dir, args, input);
}

ReplayResult RunProcess(const std::string& program, const std::filesystem::path& dir,
                        const std::vector<std::string>& args, const std::string& input) {
  const TempDir io;
  io.Write("stdin", input);
  const pid_t child = ::fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    RunChild(program, dir, io, args);
  }
  int wait_status = 0;
  if (::waitpid(child, &wait_status, 0) != child) {
    throw std::runtime_error("waitpid failed");
  }
  ReplayResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.out = io.Read("stdout");
  result.err = io.Read("stderr");
  return result;
}
