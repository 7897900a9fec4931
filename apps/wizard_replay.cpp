// wizard-replay: runs the wizard headless in the current directory, or in the one -C names,
// driven by a script.
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>
#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>

#include "command_line_errors.h"
#include "platform/error_numbers.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/script_file.h"
#include "wizard/error_line.h"
#include "wizard/list_page.h"
#include "wizard/startup.h"

using wizard::RunWizard;

namespace {

// A bad command line or script, a shot that cannot be saved, a trace that cannot be written, or
// a program stuck after the script.
constexpr int kFailStatus = kUsageStatus;

const char* const kFooter =
    "The list is the file \"desktop\" in any case (DESKTOP, Desktop) in the current folder, or\n"
    "in DIR with -C; two spellings are error 75. It must exist: \"Finish\" reads it to its last\n"
    "record and appends one record after it, and never creates it. The remembered folder is the\n"
    "window's alone. SCRIPT, --shots and --trace are named from the folder the tool was started\n"
    "in; a SCRIPT of \"-\" is read from standard input, which --stdin-keys then cannot have.\n"
    "With --list-page the page \"Desktop list\" comes first, offering the lists in the folders\n"
    "that the emulators configured under HOME mount; page 1 follows in the folder chosen, which\n"
    "is not remembered.\n"
    "\n"
    "Keys, from \"key\" steps or --stdin-keys, act as in the window: in a field Enter ends the\n"
    "entry and Backspace deletes; outside one Escape ends the wizard without writing.\n"
    "\n"
    "Exit status: 0 after a normal end (Finish, Cancel, Escape, the script or standard input\n"
    "used up; once Finish has written the record, a signal no longer ends the program: the\n"
    "status is 0, and stderr says the signal came after the record was written); 2 for a bad\n"
    "command line or script (a line may have 16 MiB), a shot that cannot\n"
    "be saved, a trace that cannot be written, or a program still waiting 10 s after the\n"
    "script; otherwise the number of the error that ended the run, for example 14 memory ran\n"
    "out, 53 no list, 62 an empty list or one that ends inside a record, 70 the\n"
    "list locked by another program for 10 s or on a read-only file system, 75 no permission to\n"
    "read and write the list or not a regular file. The report goes to stdout, and one line on\n"
    "stderr names the list and the error.";

// The folder of -C, open until the tool ends.
struct Folder {
  int fd = -1;
  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

int Fail(const std::string& message) {
  std::cerr << "wizard-replay: " << message << '\n';
  return kFailStatus;
}

int Replay(int argc, char** argv) {
  CLI::App app{"Runs the shortcut wizard headless, driven by a script."};
  app.name("wizard-replay");
  std::string shots_dir;
  std::string trace_path;
  std::string script_path;
  std::string directory;
  bool stdin_keys = false;
  bool list_page = false;
  app.add_option("--shots", shots_dir, "folder for the pictures: every shot, and final.png")
      ->type_name("DIR");
  app.add_option("--trace", trace_path, "file for the event trace")->type_name("FILE");
  app.add_flag("--stdin-keys", stdin_keys, "take the keys from standard input, one byte a poll");
  app.add_flag("--list-page", list_page,
               "show the list page first, offering the lists found under HOME; page 1 follows in "
               "the folder chosen, which is not remembered");
  CLI::Option* directory_option =
      app.add_option("-C,--directory", directory, "run on DIR/desktop, as if started in DIR")
          ->type_name("DIR");
  app.add_option("SCRIPT", script_path, "the script, one step a line; - for standard input")
      ->required();
  app.set_version_flag("--version", std::string("wizard-replay ") + WIZARD_VERSION,
                       "print the version and exit");
  app.footer(kFooter);
  if (const std::optional<int> status = ParseCommandLine(app, argc, argv)) {
    return *status;
  }

  // The folder is looked at first, so that a wrong one leaves no trace file or shot folder behind,
  // and entered last, once every name given has been opened from here.
  Folder folder;
  if (directory_option->count() > 0) {
    folder.fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) {
      return Fail(directory + ": cannot work there: " + std::strerror(errno));
    }
  }
  const bool script_on_stdin = script_path == "-";
  if (script_on_stdin && stdin_keys) {
    return Fail("the script (-) and the keys of --stdin-keys cannot both come from standard input");
  }
  platform::headless::PackedSteps steps;
  platform::headless::ScriptError error;
  if (!(script_on_stdin ? platform::headless::ReadScript(STDIN_FILENO, steps, error)
                        : platform::headless::ReadScriptFile(script_path, steps, error))) {
    if (error.line == 0) {
      return Fail(script_path + ": cannot read the script: " + error.reason);
    }
    return Fail(script_path + ":" + std::to_string(error.line) + ": " + error.reason);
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
    // Absolute: the list page may change the working folder before a shot.
    options.shots_dir = std::filesystem::absolute(shots_dir).string();
  }
  std::ofstream trace;
  if (!trace_path.empty()) {
    trace.open(trace_path, std::ios::binary | std::ios::trunc);
    if (!trace) {
      return Fail(trace_path + ": cannot write the trace");
    }
    options.trace = &trace;
    options.trace_name = trace_path;
  }
  // The shots are written after the move into -C's folder: their folder is named from here.
  if (folder.fd >= 0) {
    if (options.shots_dir) {
      options.shots_dir = std::filesystem::absolute(*options.shots_dir).string();
    }
    if (::fchdir(folder.fd) != 0) {
      return Fail(directory + ": cannot work there: " + std::strerror(errno));
    }
  }
  options.stdin_keys = stdin_keys;
  options.skip_idle_passes = true;

  wizard::SayWhenWaitingForTheLock("wizard-replay");
  wizard::NoSignalEndsTheProgramOnceTheRecordIsIn();
  platform::headless::HeadlessHost host(std::move(steps), options);
  int run_status = 0;
  if (list_page) {
    // The search runs before the page is drawn, as the window's does.
    const wizard::ListPageOffer offer{wizard::FoldersWithListsHere(), ""};
    run_status = wizard::RunProgram(host, platform::PosixFileSystem(), [&](platform::Machine& m) {
      wizard::ListPageSequence(m, offer, wizard::CheckFolderForThePage);
    });
  } else {
    run_status = RunWizard(host);
  }
  const int status = wizard::WithListErrorLine("wizard-replay", run_status);
  for (const std::string& failure : host.Failures()) {
    std::cerr << "wizard-replay: " << failure << '\n';
  }
  wizard::SayWhenASignalCameAfterTheRecord("wizard-replay");
  // A run-time error's number stands; otherwise a failure of the replay itself gives 2.
  return status != 0 || host.Failures().empty() ? status : kFailStatus;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a shot or the trace fail with a message, not kill the tool.
  signal(SIGXFSZ, SIG_IGN);
  try {
    return Replay(argc, argv);
  } catch (const std::bad_alloc&) {
    // The run itself ends in "Out of string space" when memory runs out; this is the same status
    // for the script, the options and the tool around the run.
    std::fputs("wizard-replay: out of memory\n", stderr);
    return platform::kOutOfStringSpace;
  }
}
