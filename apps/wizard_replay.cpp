// wizard-replay: runs the wizard headless in the current directory, driven by a script.
#include <unistd.h>

#include <sys/stat.h>
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/headless/headless_host.h"
#include "platform/headless/script.h"
#include "wizard/error_line.h"
#include "wizard/startup.h"

using wizard::RunWizard;

namespace {

// A bad command line or script, a shot that cannot be saved, or a program stuck after the script.
constexpr int kFailStatus = 2;

const char* const kFooter =
    "The list is the file \"desktop\" in the current folder. It must exist: \"Finish\" reads it\n"
    "to its last record and appends one record after it, and never creates it.\n"
    "\n"
    "Keys, from \"key\" steps or --stdin-keys, act as in the window: in a field Enter ends the\n"
    "entry and Backspace deletes; outside one Escape ends the wizard without writing.\n"
    "\n"
    "Exit status: 0 after a normal end (Finish, Cancel, Escape, the script or standard input\n"
    "used up); 2 for a bad command line or script, a shot that cannot be saved, or a program\n"
    "still waiting 10 s after the script; otherwise the number of the error that ended\n"
    "the run, for example 53 no list, 62 an empty list or one that ends inside a record, 70 the\n"
    "list locked by another program for 10 s or on a read-only file system, 75 no permission to\n"
    "read and write the list or not a regular file. The report goes to stdout, and one line on\n"
    "stderr names the list and the error.";

int Fail(const std::string& message) {
  std::cerr << "wizard-replay: " << message << '\n';
  return kFailStatus;
}

// Reads with stdio so that a read failure (a folder given as the script, say) is reported rather
// than thrown from inside a stream buffer.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  char buffer[4096];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, count);
  }
  const bool failed = std::ferror(file) != 0;
  if (failed) {
    error = std::strerror(errno);
  }
  std::fclose(file);
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Runs the shortcut wizard headless, driven by a script."};
  app.name("wizard-replay");
  std::string shots_dir;
  std::string trace_path;
  std::string script_path;
  bool stdin_keys = false;
  app.add_option("--shots", shots_dir, "folder for the pictures: every shot, and final.png");
  app.add_option("--trace", trace_path, "file for the event trace");
  app.add_flag("--stdin-keys", stdin_keys, "take the keys from standard input, one byte a poll");
  app.add_option("SCRIPT", script_path, "the script, one step a line")->required();
  app.set_version_flag("--version", std::string("wizard-replay ") + WIZARD_VERSION,
                       "print the version and exit");
  app.footer(kFooter);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and version are successes; every other parse error is a bad command line.
    return app.exit(error) == 0 ? 0 : kFailStatus;
  }

  std::vector<platform::headless::ScriptStep> steps;
  {
    // The text is dropped once parsed: the steps keep what they need.
    std::string script_text;
    std::string read_error;
    if (!ReadWholeFile(script_path, script_text, read_error)) {
      return Fail(script_path + ": cannot read the script: " + read_error);
    }
    platform::headless::ScriptError error;
    if (!platform::headless::ParseScript(script_text, steps, error)) {
      return Fail(script_path + ":" + std::to_string(error.line) + ": " + error.reason);
    }
  }

  platform::headless::HeadlessOptions options;
  if (!shots_dir.empty()) {
    // Made with its parents when missing, as mkdir -p would.
    std::error_code ignored;
    std::filesystem::create_directories(shots_dir, ignored);
    struct stat status {};
    if (::stat(shots_dir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        ::access(shots_dir.c_str(), W_OK | X_OK) != 0) {
      return Fail(shots_dir + ": the shot folder cannot be made or is not a writable folder");
    }
    options.shots_dir = shots_dir;
  }
  std::ofstream trace;
  if (!trace_path.empty()) {
    trace.open(trace_path, std::ios::binary | std::ios::trunc);
    if (!trace) {
      return Fail(trace_path + ": cannot write the trace");
    }
    options.trace = &trace;
  }
  options.stdin_keys = stdin_keys;

  wizard::SayWhenWaitingForTheLock("wizard-replay");
  platform::headless::HeadlessHost host(std::move(steps), options);
  const int status = wizard::WithListErrorLine("wizard-replay", RunWizard(host));
  for (const std::string& failure : host.Failures()) {
    std::cerr << "wizard-replay: " << failure << '\n';
  }
  // A run-time error's number stands; otherwise a failure of the replay itself gives 2.
  return status != 0 || host.Failures().empty() ? status : kFailStatus;
}
