// The one spawner every test starts its children with: what each option does to the child, how
// its end is read, and that a gate holds it.
#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

struct SpawnCase {
  const char* name;
  std::string script;                              // for sh -c
  std::function<void(ChildOptions&)> set_options;  // on top of output into the file "out"
  int status;
  std::string out;  // what the file "out" holds afterwards
};

TEST(ChildProcess, OptionsReachTheChildAndItsEndIsRead) {
  const TempDir folder;
  const std::string home = folder.Path().string();
  const std::vector<SpawnCase> cases = {
      {"exit status", "exit 3", [](ChildOptions&) {}, 3, ""},
      {"a signal gives 128 + its number", "kill -USR1 $$", [](ChildOptions&) {}, 128 + SIGUSR1, ""},
      {"no input is an empty one", "cat", [](ChildOptions&) {}, 0, ""},
      {"input bytes, exactly", "cat", [](ChildOptions& o) { o.input = std::string("a\0b\n", 4); },
       0, std::string("a\0b\n", 4)},
      {"errors into the output's file", "echo out; echo err >&2; echo again",
       [](ChildOptions& o) { o.stderr_path = o.stdout_path; }, 0, "out\nerr\nagain\n"},
      {"errors apart from the output", "echo out; echo err >&2", [](ChildOptions&) {}, 0, "out\n"},
      {"working folder", "pwd", [&](ChildOptions& o) { o.folder = home; }, 0, home + "\n"},
      {"environment set and unset", "echo \"$CHILD_A-${HOME-none}\"",
       [](ChildOptions& o) {
         o.env["CHILD_A"] = "set";
         o.unset_env = {"HOME"};
       },
       0, "set-none\n"},
      {"a resource limit, soft and hard", "ulimit -n; ulimit -H -n",
       [](ChildOptions& o) {
         o.limits = {{RLIMIT_NOFILE, 17}};
       },
       0, "17\n17\n"},
  };
  for (const SpawnCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options;
    options.stdout_path = (folder / "out").string();
    c.set_options(options);
    ChildProcess child({"sh", "-c", c.script}, options);
    EXPECT_EQ(child.WaitForExit(SecondsFromNow(10)), std::optional<int>(c.status));
    EXPECT_EQ(folder.Read("out"), c.out);
  }
}

// Whether a byte can be read from `fd` within `ms`.
bool Readable(int fd, int ms) {
  pollfd poll_fd{fd, POLLIN, 0};
  return ::poll(&poll_fd, 1, ms) == 1;
}

TEST(ChildProcess, AGateHoldsTheChildUntilAByteComes) {
  int gate[2];
  int output[2];
  ASSERT_EQ(::pipe2(gate, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
  ChildOptions options;
  options.gate = gate[0];
  options.stdout_fd = output[1];
  ChildProcess first({"echo", "started"}, options);
  ChildProcess second({"echo", "started"}, options);
  ::close(output[1]);
  EXPECT_FALSE(Readable(output[0], 300)) << "a child started before its gate opened";
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(second.Running());
  ASSERT_EQ(::write(gate[1], "gg", 2), 2);
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  // Both children have ended: every writer is gone, and the read ends.
  std::string text;
  char buffer[64];
  for (ssize_t count = 0; (count = ::read(output[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(count));
  }
  EXPECT_EQ(text, "started\nstarted\n");
  for (const int fd : {gate[0], gate[1], output[0]}) {
    ::close(fd);
  }
}

TEST(ChildProcess, AProgramThatCannotStartFailsTheTestAndEndsWith127) {
  std::optional<int> status;
  EXPECT_NONFATAL_FAILURE(
      {
        ChildProcess child({"/nonexistent/program"}, {});
        status = child.WaitForExit(SecondsFromNow(10));
      },
      "cannot start /nonexistent/program: could not run the program");
  EXPECT_EQ(status, std::optional<int>(127));
}

TEST(ChildProcess, AForkedFunctionEndsAsItsBodyDoes) {
  struct Case {
    const char* name;
    std::function<int()> body;
    int status;
  };
  const std::vector<Case> cases = {
      {"returns", [] { return 7; }, 7},
      {"raises a signal", [] { return ::raise(SIGUSR2); }, 128 + SIGUSR2},
      {"its limits are set",
       [] {
         rlimit limit{};
         return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur == 19 ? 5 : 6;
       },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options;
    options.limits = {{RLIMIT_NOFILE, 19}};
    EXPECT_EQ(ChildProcess::Fork(c.body, options).Wait(), c.status);
  }
  // A throw must not go on running the tests in the copy.
  int status = 0;
  EXPECT_NONFATAL_FAILURE(
      status = ChildProcess::Fork([]() -> int { throw std::runtime_error("thrown"); }).Wait(),
      "it threw");
  EXPECT_EQ(status, 126);
}

TEST(ChildProcess, AChildStillRunningAtItsDeadlineIsKilledWithTheObject) {
  pid_t pid = -1;
  {
    ChildProcess child({"sleep", "30"}, {});
    pid = child.Pid();
    EXPECT_EQ(child.WaitForExit(MillisecondsFromNow(50)), std::nullopt);
    EXPECT_TRUE(child.Running());
  }
  ASSERT_GT(pid, 0);
  EXPECT_NE(::kill(pid, 0), 0) << "the child outlived its object";
}

}  // namespace
