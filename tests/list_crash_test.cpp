// Both programs killed at each system call of a Finish in turn, by strace: the list must read as
// the old records, or as the old records and the new one, and the next Finish must build on it.
// Bytes left unread behind an end mark are no part of the list: it is compared by reading it.
#include <signal.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "list_support.h"
#include "traced_calls.h"

namespace {

using list_test::ReadBytes;
using list_test::RunProgram;
using list_test::TempDir;
using list_test::WriteBytes;

// The calls that strace logged, from the first one that opens the list to the close of that
// descriptor, which lets the lock go: after it the process holds nothing of the list.
std::vector<TracedCall> CallsOfTheFinish(const std::string& log) {
  std::string lock_close;  // the call that ends the Finish, once its open is seen
  return TracedCalls(
      log,
      [&](const std::string& line) {
        const size_t result = line.rfind(" = ");
        if (line.find("\"desktop\"") == std::string::npos || result == std::string::npos) {
          return false;
        }
        lock_close = "close(" + std::to_string(std::stoi(line.substr(result + 3))) + ")";
        return true;
      },
      [&](const std::string& line) { return line.starts_with(lock_close); });
}

// The programs that finish a list: the replay program on the Finish script, and the command that
// appends without a window.
struct Program {
  const char* name;
  std::vector<std::string> command;
};

std::vector<Program> Programs() {
  std::vector<Program> programs = {{"the replay", {WIZARD_REPLAY, "finish.script"}}};
#ifdef WIZARD_APP
  programs.push_back(
      {"add", {WIZARD_APP, "add", "--command", "CMD", "--name", "NAME", "--icon", "ICON"}});
#endif
  return programs;
}

// `program` under strace with `options`. The leak check at the exit of a sanitized build cannot
// work in a traced process, so it is off.
std::vector<std::string> Traced(const Program& program, const std::vector<std::string>& options) {
  std::vector<std::string> command = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace"};
  command.insert(command.end(), options.begin(), options.end());
  command.insert(command.end(), program.command.begin(), program.command.end());
  return command;
}

TEST(ListCrash, AKillAtAnySystemCallOfTheFinishLeavesAWholeList) {
  const std::string first = "200,999,\"a\",\"b\",\"c\",0";
  const std::string record = "300,260,\"ICON\",\"NAME\",\"CMD\",0\r\n";
  const std::string next_record = "400,360,\"ICON\",\"NAME\",\"CMD\",0\r\n";
  const std::string deleted = "7000,1,\"" + std::string(60, 'x') + "\",\"old\",\"old\",0\r\n";
  struct CrashList {
    const char* name;
    std::string list;
    std::string before;  // the list as it reads, with a line end where the record needs one
  };
  // After an end mark, a deleted record longer than the new one: were it to come back, the list
  // would read otherwise.
  const std::vector<CrashList> lists = {
      {"plain", first + "\r\n", first + "\r\n"},
      {"no line end", first, first + "\r\n"},
      {"an end mark last", first + "\r\n\x1A", first + "\r\n"},
      {"an end mark with a longer record after it", first + "\r\n\x1A" + deleted, first + "\r\n"},
  };
  for (const Program& program : Programs()) {
    for (const CrashList& test : lists) {
      const std::string name = std::string(program.name) + ", " + test.name;
      const TempDir dir;
      const std::string path = dir.File("desktop");
      WriteBytes(dir.File("finish.script"), list_test::FinishScript());
      WriteBytes(path, test.list);
      ASSERT_EQ(RunProgram(dir.Path(), Traced(program, {"-o", dir.File("calls.log")})), 0) << name;
      ASSERT_TRUE(list_test::ReadsAs(path, test.before + record)) << name;
      const std::vector<TracedCall> calls = CallsOfTheFinish(dir.File("calls.log"));
      ASSERT_GE(calls.size(), 10u) << name << ": the Finish's calls were not found";

      for (const TracedCall& call : calls) {
        const std::string where =
            name + ", killed at " + call.name + " #" + std::to_string(call.occurrence);
        WriteBytes(path, test.list);
        const std::string inject =
            "inject=" + call.name + ":signal=SIGKILL:when=" + std::to_string(call.occurrence);
        ASSERT_EQ(RunProgram(dir.Path(), Traced(program, {"-o", "/dev/null", "-e", inject})),
                  128 + SIGKILL)
            << where;
        const bool written = list_test::ReadsAs(path, test.before + record);
        EXPECT_TRUE(written || list_test::ReadsAs(path, test.list)) << where;

        EXPECT_EQ(RunProgram(dir.Path(), program.command), 0) << where;
        EXPECT_TRUE(list_test::ReadsAs(path, test.before + record + (written ? next_record : "")))
            << where;
      }
    }
  }
}

}  // namespace
