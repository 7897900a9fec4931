// A signal that would end the program, put by strace at each system call of a Finish from the
// list's open to the exit. Before the signals are held for the write, the signal wins: the
// program ends by it and the list is as it was. From then on the record goes in and the status is
// 0 whatever arrives, at the commit, at the letting go of the signals or on the way out, so that
// a script that retries on any other status never adds the record twice; a line on stderr says
// that the signal came after the record was written, when it came before the program's last
// look for one.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "list_support.h"
#include "traced_calls.h"

namespace {

using list_test::Program;
using list_test::ReadBytes;
using list_test::TempDir;
using list_test::Traced;
using list_test::TracedCall;
using list_test::WriteBytes;

const std::string kList = "200,999,\"a\",\"b\",\"c\",0\r\n";
const std::string kRecord = "300,260,\"ICON\",\"NAME\",\"CMD\",0\r\n";

// The signals the program holds that people and service managers send to end it.
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct TracedRun {
  int status;
  std::string errors;  // its standard error
};

TracedRun RunTraced(const TempDir& dir, const std::vector<std::string>& command) {
  ChildOptions options;
  options.folder = dir.Path();
  options.stderr_path = dir.File("errors");
  options.limits = {{RLIMIT_CORE, 0}};  // SIGQUIT would leave a core behind
  ChildProcess child(command, options);
  const int status = child.Wait();
  return {status, ReadBytes(dir.File("errors")).value_or("")};
}

// The first call at or after `from` that `is` says is the one; calls.size() when none is.
template <typename Is>
size_t FindCall(const std::vector<TracedCall>& calls, size_t from, Is is) {
  while (from < calls.size() && !is(calls[from])) {
    ++from;
  }
  return from;
}

TEST(ListSignalAfterCommit, TheStatusTellsWhetherTheRecordIsInWhereverTheSignalComes) {
  for (const Program& program : list_test::FinishingPrograms()) {
    const TempDir dir;
    const std::string path = dir.File("desktop");
    WriteBytes(dir.File("finish.script"), list_test::FinishScript());
    WriteBytes(path, kList);
    ASSERT_EQ(RunTraced(dir, Traced(program, {"-o", dir.File("calls.log")})).status, 0)
        << program.name;
    ASSERT_EQ(ReadBytes(path), kList + kRecord) << program.name;
    const std::vector<TracedCall> calls =
        list_test::CallsFromTheListsOpen(dir.File("calls.log"), true);

    // Where the signals are held for the write, where the end mark's first byte is flushed (the
    // last flush), and the program's last look for a signal that came after it.
    const size_t held =
        FindCall(calls, 0, [](const TracedCall& c) { return c.name == "rt_sigprocmask"; });
    size_t committed = calls.size();
    for (size_t i = held; i < calls.size(); ++i) {
      committed = calls[i].name == "fsync" ? i : committed;
    }
    const size_t last_look =
        FindCall(calls, committed, [](const TracedCall& c) { return c.name == "rt_sigpending"; });
    ASSERT_LT(held, committed) << program.name << ": the hold and the commit were not found";
    ASSERT_LT(last_look, calls.size()) << program.name << ": the look for a signal was not found";

    for (size_t i = 0; i < calls.size(); ++i) {
      // Each call gets one of the signals in turn; those after the commit get every one.
      for (size_t s = 0; s < std::size(kSignals); ++s) {
        if (i <= committed && s != i % std::size(kSignals)) {
          continue;
        }
        const int signal = kSignals[s];
        const TracedCall& call = calls[i];
        const std::string where = std::string(program.name) + ", " + sigabbrev_np(signal) + " at " +
                                  call.name + " #" + std::to_string(call.occurrence);
        WriteBytes(path, kList);
        const std::string inject = "inject=" + call.name + ":signal=" + sigabbrev_np(signal) +
                                   ":when=" + std::to_string(call.occurrence);
        const TracedRun run = RunTraced(dir, Traced(program, {"-o", "/dev/null", "-e", inject}));
        const bool said =
            run.errors.find(std::string("SIG") + sigabbrev_np(signal) +
                            " came after the record was written") != std::string::npos;
        if (i < held) {
          EXPECT_EQ(run.status, 128 + signal) << where;
          EXPECT_EQ(ReadBytes(path), kList) << where;
        } else {
          EXPECT_EQ(run.status, 0) << where;
          EXPECT_EQ(ReadBytes(path), kList + kRecord) << where;
          EXPECT_EQ(said, i <= last_look) << where << "; stderr: " << run.errors;
        }
      }
    }
  }
}

}  // namespace
