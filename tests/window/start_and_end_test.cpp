// How the window program starts and ends as seen from outside: the look at the list before the
// first page, and the signal that ends a run as a shell sees it. Each test runs on its own Xvfb
// (see run_window_tests.sh).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "platform/program_end.h"
#include "temp_dir.h"
#include "test_displays.h"
#include "wizard/error_line.h"
#include "x_screen.h"

namespace fs = std::filesystem;

namespace {

using window_test::kList;
using window_test::kWaitSeconds;
using window_test::SmallDisplay;

// The child process of `parent` once it has started, from /proc; -1 when none came in time.
pid_t ChildOf(pid_t parent, Deadline deadline) {
  do {
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
      std::ifstream stat_file(entry.path() / "stat");
      std::string stat;
      std::getline(stat_file, stat);
      // "PID (NAME) STATE PPID ...": the name may hold blanks, the last ')' ends it.
      const size_t name_end = stat.rfind(')');
      if (name_end == std::string::npos) {
        continue;
      }
      std::istringstream rest(stat.substr(name_end + 1));
      std::string state;
      pid_t ppid = -1;
      rest >> state >> ppid;
      if (ppid == parent) {
        return static_cast<pid_t>(std::stol(entry.path().filename().string()));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return -1;
}

// The shell around the program sees the signal that ended the run: "$?" is 130 after Ctrl+C and
// 143 after SIGTERM, and a loop that Ctrl+C reaches as a whole (the terminal signals the shell
// and the program together) stops there instead of starting the next run.
TEST(WindowStartAndEnd, AShellSeesTheSignalThatEndedTheRunAndALoopStops) {
  const TempDir folder;
  folder.Write("desktop", kList);
  struct Case {
    const char* name;
    const char* shell;
    bool whole_group;  // the shell is signalled too, as a terminal does
    int signal_number;
    int shell_status;
    const char* out;
  };
  const Case cases[] = {
      {"Ctrl+C, then $?", "\"$0\"; echo \"status $?\"", false, SIGINT, 0, "status 130\n"},
      {"SIGTERM, then $?", "\"$0\"; echo \"status $?\"", false, SIGTERM, 0, "status 143\n"},
      {"Ctrl+C in a for loop", "for i in 1 2 3; do \"$0\"; echo \"run $i: $?\"; done", true, SIGINT,
       128 + SIGINT, ""},
  };
  // The X server starts afresh when its last client goes, refusing connections for a moment: one
  // stays for the whole test.
  const XScreen stay(SmallDisplay());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options;
    options.folder = folder.Path().string();
    options.env["DISPLAY"] = SmallDisplay();
    options.env["SDL_AUDIODRIVER"] = "dummy";
    options.stdout_path = (folder.Path() / "stdout").string();
    options.stderr_path = (folder.Path() / "stderr").string();
    // In a session of its own, so that the whole group can be signalled as a terminal would.
    ChildProcess shell({"setsid", "bash", "-c", c.shell, WIZARD_APP}, options);
    const pid_t wizard = ChildOf(shell.Pid(), SecondsFromNow(kWaitSeconds));
    ASSERT_GT(wizard, 0) << "the shell started no wizard";
    XScreen x(SmallDisplay());
    ASSERT_TRUE(x.FindShownWindow(wizard, SecondsFromNow(kWaitSeconds)).has_value());
    if (c.whole_group) {
      EXPECT_EQ(::kill(-::getpgid(wizard), c.signal_number), 0);
    } else {
      EXPECT_EQ(::kill(wizard, c.signal_number), 0);
    }
    const std::optional<int> status = shell.WaitForExit(SecondsFromNow(kWaitSeconds));
    if (!status) {
      ::kill(-::getpgid(shell.Pid()), SIGKILL);  // the loop went on: end it and its next wizard
    }
    EXPECT_EQ(status, c.shell_status);
    EXPECT_EQ(folder.Read("stdout"), c.out);
    // The shell may say "Terminated"; the wizard itself has nothing to report.
    EXPECT_EQ(folder.Read("stderr").find("shortcut-wizard"), std::string::npos)
        << folder.Read("stderr");
    EXPECT_EQ(folder.Read("desktop"), kList);
  }
}

// Started where "Finish" could not add to the list, the program shows no page: a message box
// and a line on stderr name the list and what to do, and the status is the error's number.
TEST(WindowStartAndEnd, AListFinishCouldNotAddToGivesAMessageBoxAndNoPage) {
  struct Case {
    const char* name;
    bool folder_named_desktop;
    int status;
  };
  // With no list at all the list page comes instead (window_test.cpp); -C on a folder without
  // one still gives the box.
  const Case cases[] = {
      {"no list in the folder given", false, platform::kFileNotFound},
      {"a folder named desktop", true, platform::kPathFileAccessError},
  };
  // The X server starts afresh when its last client goes, refusing connections for a moment: one
  // stays for the whole test.
  const XScreen stay(SmallDisplay());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir folder, output;
    if (c.folder_named_desktop) {
      fs::create_directory(folder / "desktop");
    }
    ChildOptions options;
    options.folder = folder.Path().string();
    options.env["DISPLAY"] = SmallDisplay();
    options.env["SDL_AUDIODRIVER"] = "dummy";
    options.stdout_path = (output / "stdout").string();
    options.stderr_path = (output / "stderr").string();
    ChildProcess wizard({WIZARD_APP, "-C", folder.Path().string()}, options);
    XScreen x(SmallDisplay());
    const std::optional<Window> box =
        x.FindShownWindowNamed("Shortcut Wizard: no list to add to", SecondsFromNow(kWaitSeconds));
    ASSERT_TRUE(box.has_value()) << "no message box";
    EXPECT_FALSE(x.FindShownWindowNamed("Shortcut Wizard", SecondsFromNow(0)).has_value())
        << "a page was shown";
    EXPECT_TRUE(wizard.Running()) << "the box did not wait to be closed";
    const std::string line = wizard::ListCheckLine(
        "shortcut-wizard", (fs::canonical(folder.Path()) / "desktop").string(), c.status);
    EXPECT_EQ(output.Read("stderr"), line + "\n");
    EXPECT_NE(line.find("-C DIR"), std::string::npos) << line;
    x.SendDeleteWindow(*box);
    EXPECT_EQ(wizard.WaitForExit(SecondsFromNow(kWaitSeconds)), c.status);
    EXPECT_EQ(output.Read("stdout"), "");
    EXPECT_EQ(fs::exists(folder / "desktop"), c.folder_named_desktop) << "the list was created";
  }
}

}  // namespace
