#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "exit_status.h"

extern char** environ;

namespace {

std::vector<std::string> Environment(const ChildOptions& options) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) {
      variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
  }
  for (const std::string& name : options.unset_env) {
    variables.erase(name);
  }
  for (const auto& [name, value] : options.env) {
    variables[name] = value;
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : variables) {
    result.push_back(name + "=" + value);
  }
  return result;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// What a child that could not start tells the test through its report pipe: the step that failed
// and its errno.
enum class StartStep : int { kStreams, kFolder, kLimit, kGate, kProgram, kFunctionThrew };

const char* StepText(StartStep step) {
  switch (step) {
    case StartStep::kStreams:
      return "set up its standard streams";
    case StartStep::kFolder:
      return "enter its folder";
    case StartStep::kLimit:
      return "set a resource limit";
    case StartStep::kGate:
      return "read its gate";
    case StartStep::kProgram:
      return "run the program";
    case StartStep::kFunctionThrew:
      return "run the function to its end: it threw";
  }
  return "start";
}

// The exit statuses of a child that never reached its program, as a shell gives them: 127 when
// the program could not be run, 126 for anything else.
[[noreturn]] void FailInChild(int report, StartStep step, int exit_status) {
  const int message[2] = {static_cast<int>(step), errno};
  [[maybe_unused]] const ssize_t ignored = ::write(report, message, sizeof message);
  ::_exit(exit_status);
}

// A descriptor for one of the child's output streams, or -1 to leave the test's own.
int OpenOutput(const std::string& path) {
  if (path.empty()) {
    return -1;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    ADD_FAILURE() << "cannot open " << path << ": " << std::strerror(errno);
  }
  return fd;
}

// A file that holds exactly `bytes`, read from its start: no pipe to keep filled while the child
// runs.
int InputFile(const std::optional<std::string>& bytes) {
  if (!bytes) {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  const int fd = ::memfd_create("child-input", MFD_CLOEXEC);
  size_t written = 0;
  while (fd >= 0 && written < bytes->size()) {
    const ssize_t count = ::write(fd, bytes->data() + written, bytes->size() - written);
    if (count < 0 && errno != EINTR) {
      ADD_FAILURE() << "cannot write the child's input: " << std::strerror(errno);
      break;
    }
    written += count > 0 ? static_cast<size_t>(count) : 0;
  }
  if (fd >= 0) {
    ::lseek(fd, 0, SEEK_SET);
  }
  return fd;
}

// In the child, before its program: a fresh process from a shell starts with every signal handled
// the usual way and none blocked, whatever the test runner ignores or blocks.
void DefaultSignals() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
      ::signal(signal_number, SIG_DFL);
    }
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
  Start(argv, nullptr, options);
}

ChildProcess ChildProcess::Fork(const std::function<int()>& body, const ChildOptions& options) {
  ChildProcess child;
  child.Start({}, &body, options);
  return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      status_(other.status_),
      report_fd_(std::exchange(other.report_fd_, -1)),
      name_(std::move(other.name_)) {}

void ChildProcess::Start(const std::vector<std::string>& argv, const std::function<int()>* body,
                         const ChildOptions& options) {
  name_ = body ? "a copy of the test process" : argv.at(0);
  // Everything the child needs is made here: between the fork and the program it only makes
  // system calls, as a copy of a process must.
  std::vector<std::string> arguments = argv;
  std::vector<std::string> environment = Environment(options);
  const std::vector<char*> argv_pointers = Pointers(arguments);
  const std::vector<char*> env_pointers = Pointers(environment);
  const int in = InputFile(options.input);
  const int out = options.stdout_fd >= 0 ? -1 : OpenOutput(options.stdout_path);
  const bool shared_err = out >= 0 && options.stderr_path == options.stdout_path;
  const int err = shared_err ? out : OpenOutput(options.stderr_path);
  const int out_source = options.stdout_fd >= 0 ? options.stdout_fd : out;
  int report[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot make a pipe for " << name_ << ": " << std::strerror(errno);
  }

  pid_ = report[0] < 0 ? -1 : ::fork();
  const int fork_error = errno;
  if (pid_ == 0) {
    DefaultSignals();
    const bool streams = ::dup2(in, STDIN_FILENO) >= 0 &&
                         (out_source < 0 || ::dup2(out_source, STDOUT_FILENO) >= 0) &&
                         (err < 0 || ::dup2(err, STDERR_FILENO) >= 0);
    if (in < 0 || (out_source < 0 && !options.stdout_path.empty()) ||
        (err < 0 && !options.stderr_path.empty()) || !streams) {
      FailInChild(report[1], StartStep::kStreams, 126);
    }
    if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) {
      FailInChild(report[1], StartStep::kFolder, 126);
    }
    for (const auto& [resource, value] : options.limits) {
      const rlimit limit{value, value};
      if (::setrlimit(resource, &limit) != 0) {
        FailInChild(report[1], StartStep::kLimit, 126);
      }
    }
    char token = 0;
    if (options.gate >= 0) {
      if (::read(options.gate, &token, 1) != 1) {
        FailInChild(report[1], StartStep::kGate, 126);
      }
      ::close(options.gate);
    }
    if (body) {
      // An exception must not unwind into the test runner's copy: it would go on with the tests.
      try {
        ::_exit((*body)());
      } catch (...) {
        FailInChild(report[1], StartStep::kFunctionThrew, 126);
      }
    }
    ::execvpe(argv_pointers[0], argv_pointers.data(), env_pointers.data());
    FailInChild(report[1], StartStep::kProgram, 127);
  }

  for (const int fd : {in, out, shared_err ? -1 : err, report[1]}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  report_fd_ = report[0];
  if (pid_ < 0) {
    ADD_FAILURE() << "cannot start " << name_ << ": " << std::strerror(fork_error);
    ReadStartReport();
  } else if (!body && options.gate < 0) {
    // The report pipe closes as the program starts: its failure shows here, while the test
    // still knows what it was starting.
    ReadStartReport();
  }
}

void ChildProcess::ReadStartReport() {
  if (report_fd_ < 0) {
    return;
  }
  int message[2] = {0, 0};
  ssize_t count = 0;
  do {
    count = ::read(report_fd_, message, sizeof message);
  } while (count < 0 && errno == EINTR);
  if (count == static_cast<ssize_t>(sizeof message)) {
    ADD_FAILURE() << "cannot start " << name_ << ": could not "
                  << StepText(static_cast<StartStep>(message[0])) << ": "
                  << std::strerror(message[1]);
  }
  ::close(report_fd_);
  report_fd_ = -1;
}

void ChildProcess::Ended(int wait_status) {
  status_ = ExitStatus(wait_status);
  ReadStartReport();
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && Running()) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // A child killed before its gate opened never started: nothing to report.
  if (report_fd_ >= 0) {
    ::close(report_fd_);
  }
}

bool ChildProcess::Running() {
  if (pid_ <= 0 || status_) {
    return false;
  }
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    Ended(status);
    return false;
  }
  return true;
}

std::optional<int> ChildProcess::WaitForExit(Deadline deadline) {
  while (Running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return status_;
}

int ChildProcess::Wait() {
  if (pid_ > 0 && !status_) {
    int status = 0;
    pid_t ended = -1;
    do {
      ended = ::waitpid(pid_, &status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended == pid_) {
      Ended(status);
    } else {
      ADD_FAILURE() << "cannot wait for " << name_ << ": " << std::strerror(errno);
    }
  }
  return status_.value_or(-1);
}

void ChildProcess::Signal(int signal_number) {
  if (Running()) {
    ::kill(pid_, signal_number);
  }
}

int RunTool(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildProcess tool(argv, options);
  const std::optional<int> status = tool.WaitForExit(SecondsFromNow(10));
  if (!status) {
    ADD_FAILURE() << argv[0] << " did not end within 10 s";
    return -1;
  }
  return *status;
}
