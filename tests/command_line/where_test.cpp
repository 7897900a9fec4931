// "shortcut-wizard where": the list the window would take and how it was chosen, "--remember" that
// checks the list before it remembers its folder, "--forget", and a kill at each system call of
// the remembering, which leaves the old file or the new one.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "environment_guard.h"
#include "platform/error_numbers.h"
#include "replay_process.h"
#include "temp_dir.h"
#include "traced_calls.h"

namespace {

namespace fs = std::filesystem;

const std::string kList = "100,60,\"ICON\",\"NAME\",\"CMD\",0\r\n";

// A home of the test's own for the programs it starts, and no display.
class Where : public testing::Test {
 protected:
  void SetUp() override {
    home_.Env().Set("DISPLAY", std::nullopt);
    home_.Env().Set("WAYLAND_DISPLAY", std::nullopt);
  }
  std::string File() const { return home_.RememberedFile(); }
  void Remember(const std::string& bytes) const { home_.Remember(bytes); }
  std::optional<std::string> Remembered() const {
    if (!fs::exists(File())) {
      return std::nullopt;
    }
    return TempDir::ReadBytes(File());
  }
  static ReplayResult RunWhere(const TempDir& in, const std::vector<std::string>& args) {
    return RunProcess(WIZARD_APP, in.Path(), args);
  }

  PrivateHome home_;
};

std::string Canonical(const TempDir& folder) {
  return fs::canonical(folder.Path()).string();
}

TEST_F(Where, TellsTheListTheWindowWouldTakeAndHowItWasChosen) {
  const TempDir lists, here;
  lists.Write("DESKTOP", kList);
  const std::string from_file = " (the folder remembered in " + File() + ")";
  struct Case {
    const char* name;
    std::vector<std::string> here_files;
    bool dash_c;
    std::optional<std::string> remembered;
    int status;
    std::string out;
    std::string err;  // found in stderr; "" for an empty stderr
  };
  const std::vector<Case> cases = {
      {"given", {}, true, std::nullopt, 0, Canonical(lists) + "/DESKTOP (given with -C)\n", ""},
      {"here",
       {"Desktop"},
       false,
       lists.Path().string() + "\n",
       0,
       Canonical(here) + "/Desktop (the current folder)\n",
       ""},
      {"remembered",
       {},
       false,
       lists.Path().string() + "\n",
       0,
       lists.Path().string() + "/DESKTOP" + from_file + "\n",
       ""},
      {"remembered but gone",
       {},
       false,
       "/gone/dos\n",
       platform::kFileNotFound,
       "/gone/dos/desktop" + from_file + "\n",
       "shortcut-wizard where: /gone/dos/desktop" + from_file + ": File not found (error 53)"},
      {"two spellings here",
       {"desktop", "DESKTOP"},
       false,
       std::nullopt,
       platform::kPathFileAccessError,
       Canonical(here) + " (the current folder)\n",
       Canonical(here) + "/DESKTOP and " + Canonical(here) + "/desktop: Path/File access error"},
      {"nothing",
       {},
       false,
       std::nullopt,
       platform::kFileNotFound,
       "",
       "shortcut-wizard where: no desktop list in " + Canonical(here) +
           " (the current folder), and no folder is remembered in " + File()},
      {"a hand-edited line",
       {},
       false,
       "dos\n",
       platform::kFileNotFound,
       "",
       "no folder is remembered: " + File() + ":1: \"dos\" is not an absolute path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::directory_entry& entry : fs::directory_iterator(here.Path())) {
      fs::remove(entry.path());
    }
    for (const std::string& file : c.here_files) {
      here.Write(file, kList);
    }
    fs::remove(File());
    if (c.remembered) {
      Remember(*c.remembered);
    }
    std::vector<std::string> args = {"where"};
    if (c.dash_c) {
      args.insert(args.end(), {"-C", lists.Path().string()});
    }
    const ReplayResult result = RunWhere(here, args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    if (c.err.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
  }
}

TEST_F(Where, RememberChecksTheListFirstAndForgetDropsIt) {
  const TempDir empty_list, no_list, good, elsewhere;
  empty_list.Write("desktop", "");
  good.Write("DESKTOP", kList);
  struct Step {
    const char* name;
    const TempDir& in;
    std::vector<std::string> args;
    int status;
    std::optional<std::string> remembered;  // the file afterwards
    std::string err;                        // found in stderr; "" for an empty stderr
  };
  const std::vector<Step> steps = {
      {"an empty list",
       elsewhere,
       {"where", "--remember", "-C", empty_list.Path().string()},
       platform::kInputPastEndOfFile,
       std::nullopt,
       Canonical(empty_list) + "/desktop:1:1: Input past end of file (error 62)"},
      {"no list",
       elsewhere,
       {"-C", no_list.Path().string(), "where", "--remember"},
       platform::kFileNotFound,
       std::nullopt,
       "; nothing was remembered"},
      {"a list in capitals",
       elsewhere,
       {"where", "--remember", "-C", good.Path().string()},
       0,
       Canonical(good) + "\n",
       ""},
      {"then a start elsewhere takes it", elsewhere, {"where"}, 0, Canonical(good) + "\n", ""},
      {"a broken list leaves the old one",
       elsewhere,
       {"where", "--remember", "-C", empty_list.Path().string()},
       platform::kInputPastEndOfFile,
       Canonical(good) + "\n",
       "nothing was remembered"},
      {"--forget with -C is refused",
       elsewhere,
       {"where", "--forget", "-C", "/"},
       2,
       Canonical(good) + "\n",
       "--forget takes no -C DIR"},
      {"--remember and --forget together",
       elsewhere,
       {"where", "--remember", "--forget"},
       2,
       Canonical(good) + "\n",
       "excludes"},
      {"--forget", elsewhere, {"where", "--forget"}, 0, std::nullopt, ""},
      {"then nothing is found",
       elsewhere,
       {"where"},
       platform::kFileNotFound,
       std::nullopt,
       "no folder is remembered"},
      {"the current folder, without -C",
       good,
       {"where", "--remember"},
       0,
       Canonical(good) + "\n",
       ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const ReplayResult result = RunWhere(step.in, step.args);
    EXPECT_EQ(result.status, step.status) << result.err;
    EXPECT_EQ(Remembered(), step.remembered);
    if (step.err.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_NE(result.err.find(step.err), std::string::npos) << result.err;
    }
  }
  EXPECT_EQ(good.Read("DESKTOP"), kList) << "remembering changed the list";
}

// The calls strace logged from the first that names the remembered folder's file to the end.
std::vector<TracedCall> CallsOfTheRemembering(const std::string& log) {
  return TracedCalls(
      log,
      [](const std::string& line) {
        return line.find("/.config/shortcut-wizard") != std::string::npos;
      },
      [](const std::string&) { return false; });
}

TEST_F(Where, AKillAtAnySystemCallOfTheRememberingLeavesTheOldFileOrTheNewOne) {
  const TempDir old_lists, new_lists, logs;
  old_lists.Write("desktop", kList);
  new_lists.Write("desktop", kList);
  const std::string old_line = Canonical(old_lists) + "\n";
  const std::string new_line = Canonical(new_lists) + "\n";
  const std::vector<std::string> remember = {WIZARD_APP, "where", "--remember", "-C",
                                             new_lists.Path().string()};
  const auto traced = [&](const std::vector<std::string>& options) {
    std::vector<std::string> args = {"ASAN_OPTIONS=detect_leaks=0", "strace"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), remember.begin(), remember.end());
    return RunProcess("env", logs.Path(), args);
  };
  Remember(old_line);
  ASSERT_EQ(traced({"-o", (logs / "calls.log").string()}).status, 0);
  ASSERT_EQ(Remembered(), new_line);
  const std::vector<TracedCall> calls = CallsOfTheRemembering((logs / "calls.log").string());
  ASSERT_GE(calls.size(), 6u) << "the remembering's calls were not found";
  for (const TracedCall& call : calls) {
    const std::string where = "killed at " + call.name + " #" + std::to_string(call.occurrence);
    Remember(old_line);
    const std::string inject =
        "inject=" + call.name + ":signal=SIGKILL:when=" + std::to_string(call.occurrence);
    EXPECT_EQ(traced({"-o", "/dev/null", "-e", inject}).status, 128 + SIGKILL) << where;
    const std::optional<std::string> left = Remembered();
    EXPECT_TRUE(left == old_line || left == new_line) << where << ": " << left.value_or("none");
  }
}

}  // namespace
