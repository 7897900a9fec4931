// How the window program starts and ends as seen from outside: the look at the list before the
// first page, and the signal that ends a run as a shell sees it. Each test runs on its own Xvfb
// (see run_window_tests.sh).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "environment_guard.h"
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

// A start in `folder` on the small display without sound, its output kept in `output`.
ChildOptions OnTheSmallDisplay(const TempDir& folder, const TempDir& output) {
  ChildOptions options;
  options.folder = folder.Path().string();
  options.env["DISPLAY"] = SmallDisplay();
  options.env["SDL_AUDIODRIVER"] = "dummy";
  options.stdout_path = (output / "stdout").string();
  options.stderr_path = (output / "stderr").string();
  return options;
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
    const ChildOptions options = OnTheSmallDisplay(folder, folder);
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
// and a line on stderr name the list (where a reading broke, its line and column) and what to do,
// and the status is the error's number.
TEST(WindowStartAndEnd, AListFinishCouldNotAddToGivesAMessageBoxAndNoPage) {
  const PrivateHome home;
  struct Case {
    const char* name;
    std::vector<std::string> files;  // "+NAME" makes a folder
    std::string bytes;
    int status;
    std::string says;  // after the folder's full path
  };
  // With no list anywhere and nothing remembered the list page comes instead (window_test.cpp).
  const Case cases[] = {
      {"a folder named desktop",
       {"+desktop"},
       "",
       platform::kPathFileAccessError,
       "/desktop: Path/File access error (error 75): the list is not a regular file"},
      {"an empty list",
       {"DESKTOP"},
       "",
       platform::kInputPastEndOfFile,
       "/DESKTOP:1:1: Input past end of file (error 62): the list is empty or ends inside a "
       "record"},
      {"a list that ends inside its second record",
       {"desktop"},
       kList + "200,160,\"a",
       platform::kInputPastEndOfFile,
       "/desktop:2:11: Input past end of file (error 62)"},
      {"two spellings",
       {"desktop", "Desktop"},
       kList,
       platform::kPathFileAccessError,
       "/Desktop and FOLDER/desktop: Path/File access error (error 75): their names differ only in "
       "case"},
  };
  // The X server starts afresh when its last client goes, refusing connections for a moment: one
  // stays for the whole test.
  const XScreen stay(SmallDisplay());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir folder, output;
    for (const std::string& file : c.files) {
      if (file.front() == '+') {
        fs::create_directory(folder / file.substr(1));
      } else {
        folder.Write(file, c.bytes);
      }
    }
    const ChildOptions options = OnTheSmallDisplay(folder, output);
    ChildProcess wizard({WIZARD_APP}, options);
    XScreen x(SmallDisplay());
    const std::optional<Window> box =
        x.FindShownWindowNamed("Shortcut Wizard: no list to add to", SecondsFromNow(kWaitSeconds));
    ASSERT_TRUE(box.has_value()) << "no message box";
    EXPECT_FALSE(x.FindShownWindowNamed("Shortcut Wizard", SecondsFromNow(0)).has_value())
        << "a page was shown";
    EXPECT_TRUE(wizard.Running()) << "the box did not wait to be closed";
    const std::string here = fs::canonical(folder.Path()).string();
    std::string says = c.says;
    if (const size_t at = says.find("FOLDER"); at != std::string::npos) {
      says.replace(at, 6, here);
    }
    const std::string err = output.Read("stderr");
    const std::string start = c.files.empty() ? "shortcut-wizard: no desktop list in " + here
                                              : "shortcut-wizard: " + here;
    EXPECT_EQ(err.rfind(start + says, 0), 0u) << err;
    EXPECT_NE(err.find("-C DIR"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    x.SendDeleteWindow(*box);
    EXPECT_EQ(wizard.WaitForExit(SecondsFromNow(kWaitSeconds)), c.status);
    EXPECT_EQ(output.Read("stdout"), "");
    for (const std::string& file : c.files) {
      if (file.front() != '+') {
        EXPECT_EQ(folder.Read(file), c.bytes) << file;
      }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}),
              static_cast<std::ptrdiff_t>(c.files.size()))
        << "a list was created";
  }
}

// SIGTERM to the program, or Ctrl+C to its terminal's whole group, while the message box is shown
// closes the box and ends the program by the signal; no process of the box is left.
TEST(WindowStartAndEnd, ASignalWhileTheBoxIsShownEndsTheProgramAndTheBox) {
  const PrivateHome home;
  struct Case {
    const char* name;
    bool whole_group;
    int signal_number;
    const char* out;
  };
  const Case cases[] = {
      {"SIGTERM to the program", false, SIGTERM, "status 143\n"},
      {"Ctrl+C to the group", true, SIGINT, ""},
  };
  const XScreen stay(SmallDisplay());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir folder, output;
    folder.Write("desktop", "");  // an empty list: the box
    const ChildOptions options = OnTheSmallDisplay(folder, output);
    // In a session of its own, so that the whole group can be signalled as a terminal would; the
    // shell says the status when it lives on.
    ChildProcess shell({"setsid", "bash", "-c", "\"$0\"; echo \"status $?\"", WIZARD_APP}, options);
    const pid_t wizard = ChildOf(shell.Pid(), SecondsFromNow(kWaitSeconds));
    ASSERT_GT(wizard, 0) << "the shell started no wizard";
    XScreen x(SmallDisplay());
    ASSERT_TRUE(
        x.FindShownWindowNamed("Shortcut Wizard: no list to add to", SecondsFromNow(kWaitSeconds))
            .has_value())
        << "no message box";
    const pid_t box = ChildOf(wizard, SecondsFromNow(kWaitSeconds));
    ASSERT_GT(box, 0) << "the box has no process of its own";
    const pid_t box_group = ::getpgid(box);
    ASSERT_GT(box_group, 0);
    EXPECT_EQ(::kill(c.whole_group ? -::getpgid(wizard) : wizard, c.signal_number), 0);
    const std::optional<int> status = shell.WaitForExit(SecondsFromNow(kWaitSeconds));
    EXPECT_EQ(status, c.whole_group ? std::optional<int>(128 + c.signal_number) : 0);
    EXPECT_EQ(output.Read("stdout"), c.out);
    // The box's group empties: its processes end, reaped by the program or by init.
    const Deadline deadline = SecondsFromNow(kWaitSeconds);
    while (::kill(-box_group, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(::kill(-box_group, 0), 0) << "a process of the box was left";
    EXPECT_FALSE(
        x.FindShownWindowNamed("Shortcut Wizard: no list to add to", SecondsFromNow(0)).has_value())
        << "the box is still shown";
  }
}

}  // namespace
