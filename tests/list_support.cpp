#include "list_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "exit_status.h"
#include "wizard_run.h"

namespace list_test {

std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    throw std::runtime_error("cannot write " + path);
  }
}

std::string FinishScript(const Texts& texts) {
  // The field of each page, then its forward button; the name page's field lies higher.
  const auto page = [](const std::string& field_click, const std::string& text) {
    std::string steps;
    if (!text.empty()) {
      steps += "click " + field_click + "\ntype " + text + "\nkey Enter\n";
    }
    return steps + "click 350 295\n";
  };
  return page("120 185", texts.command) + page("120 155", texts.name) + page("120 185", texts.icon);
}

RunResult RunFinish(const std::string& dir, platform::FileSystem& fs, const Texts& texts) {
  const wizard_test::RunResult run = wizard_test::RunScript(dir, FinishScript(texts), fs);
  return {run.status, run.report};
}

int ChildStatus(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return -1;
    }
  }
  return ExitStatus(status);
}

int ChildStatusWithin(pid_t child, int limit_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) {
      return ExitStatus(status);
    }
    if (ended < 0 && errno != EINTR) {
      return -1;
    }
    ::usleep(1000);
  }
  ::kill(child, SIGKILL);
  ChildStatus(child);
  return kTimedOut;
}

std::vector<std::string> ReplayCommand(const std::string& script) {
  return {WIZARD_REPLAY, script};
}

pid_t StartProgram(const std::string& dir, const std::vector<std::string>& command, int gate,
                   int output) {
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    char token = 0;
    if (gate >= 0 && ::read(gate, &token, 1) != 1) {
      ::_exit(126);
    }
    const int out = output >= 0 ? output : ::open("/dev/null", O_WRONLY);
    if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::chdir(dir.c_str()) != 0) {
      ::_exit(127);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

int RunProgram(const std::string& dir, const std::vector<std::string>& command) {
  const pid_t child = StartProgram(dir, command);
  return child < 0 ? -1 : ChildStatus(child);
}

}  // namespace list_test
