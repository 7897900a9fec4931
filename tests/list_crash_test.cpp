// The replay program killed at each system call of a Finish in turn, by strace: the list must read
// as the old records, or as the old records and the new one, and the next Finish must build on it.
#include <signal.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "list_support.h"

namespace {

using list_test::ReadBytes;
using list_test::RunProgram;
using list_test::TempDir;
using list_test::WriteBytes;

// One system call of a run: its name, and which call of that name it is (from 1).
struct Call {
  std::string name;
  int occurrence;
};

// The calls that strace logged, from the first one that opens the list to the close of that
// descriptor, which lets the lock go: after it the process holds nothing of the list.
std::vector<Call> CallsOfTheFinish(const std::string& log) {
  std::istringstream lines(ReadBytes(log).value_or(""));
  std::map<std::string, int> seen;
  std::vector<Call> calls;
  std::string lock_close;  // the call that ends the Finish, once its open is seen
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.find('(');
    if (open == std::string::npos || open == 0 ||
        line.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != open) {
      continue;  // a signal, the exit, or the rest of a call
    }
    const std::string name = line.substr(0, open);
    const int occurrence = ++seen[name];
    const size_t result = line.rfind(" = ");
    if (lock_close.empty() && line.find("\"desktop\"") != std::string::npos &&
        result != std::string::npos) {
      lock_close = "close(" + std::to_string(std::stoi(line.substr(result + 3))) + ")";
    }
    if (!lock_close.empty()) {
      calls.push_back({name, occurrence});
      if (line.starts_with(lock_close)) {
        break;
      }
    }
  }
  return calls;
}

// The replay program on the Finish script under strace with `options`. The leak check at the
// exit of a sanitized build cannot work in a traced process, so it is off.
std::vector<std::string> Traced(const std::vector<std::string>& options) {
  std::vector<std::string> command = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace"};
  command.insert(command.end(), options.begin(), options.end());
  command.insert(command.end(), {WIZARD_REPLAY, "finish.script"});
  return command;
}

// What a reader of the list sees: the bytes before the first end mark.
std::string Visible(const std::string& bytes) {
  return bytes.substr(0, bytes.find('\x1A'));
}

TEST(ListCrash, AKillAtAnySystemCallOfTheFinishLeavesAWholeList) {
  const std::string first = "200,999,\"a\",\"b\",\"c\",0\r\n";
  const std::string record = "300,260,\"ICON\",\"NAME\",\"CMD\",0\r\n";
  const std::string next_record = "400,360,\"ICON\",\"NAME\",\"CMD\",0\r\n";
  struct CrashList {
    const char* name;
    std::string list;
  };
  // After the end mark, a deleted record longer than the new one: a file left uncut would show
  // its rest after the new record.
  const std::vector<CrashList> lists = {
      {"plain", first},
      {"an end mark with a longer record after it",
       first + "\x1A" + "7000,1,\"" + std::string(60, 'x') + "\",\"old\",\"old\",0\r\n"},
  };
  for (const CrashList& test : lists) {
    const TempDir dir;
    const std::string path = dir.File("desktop");
    WriteBytes(dir.File("finish.script"), list_test::FinishScript());
    WriteBytes(path, test.list);
    ASSERT_EQ(RunProgram(dir.Path(), Traced({"-o", dir.File("calls.log")})), 0) << test.name;
    const std::vector<Call> calls = CallsOfTheFinish(dir.File("calls.log"));
    ASSERT_GE(calls.size(), 10u) << test.name << ": the Finish's calls were not found";

    for (const Call& call : calls) {
      const std::string where = std::string(test.name) + ", killed at " + call.name + " #" +
                                std::to_string(call.occurrence);
      WriteBytes(path, test.list);
      const std::string inject =
          "inject=" + call.name + ":signal=SIGKILL:when=" + std::to_string(call.occurrence);
      ASSERT_EQ(RunProgram(dir.Path(), Traced({"-o", "/dev/null", "-e", inject})), 128 + SIGKILL)
          << where;
      const std::string killed = ReadBytes(path).value_or("");
      const bool written = Visible(killed) == first + record;
      EXPECT_TRUE(written || Visible(killed) == first) << where << ": " << killed;

      EXPECT_EQ(RunProgram(dir.Path(), list_test::ReplayCommand("finish.script")), 0) << where;
      EXPECT_EQ(ReadBytes(path), first + record + (written ? next_record : "")) << where;
    }
  }
}

}  // namespace
