// Both programs killed at each system call of a Finish in turn, by strace: the list must read as
// the old records, or as the old records and the new one, and the next Finish must build on it.
// Bytes left unread behind an end mark are no part of the list: it is compared by reading it.
#include <signal.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "list_support.h"
#include "traced_calls.h"

namespace {

using list_test::Program;
using list_test::ReadBytes;
using list_test::RunProgram;
using list_test::TempDir;
using list_test::Traced;
using list_test::TracedCall;
using list_test::WriteBytes;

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
  for (const Program& program : list_test::FinishingPrograms()) {
    for (const CrashList& test : lists) {
      const std::string name = std::string(program.name) + ", " + test.name;
      const TempDir dir;
      const std::string path = dir.File("desktop");
      WriteBytes(dir.File("finish.script"), list_test::FinishScript());
      WriteBytes(path, test.list);
      ASSERT_EQ(RunProgram(dir.Path(), Traced(program, {"-o", dir.File("calls.log")})), 0) << name;
      ASSERT_TRUE(list_test::ReadsAs(path, test.before + record)) << name;
      const std::vector<TracedCall> calls =
          list_test::CallsFromTheListsOpen(dir.File("calls.log"), false);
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

#ifdef WIZARD_APP
// A remove writes a copy of the list and renames it over the list: killed at any call, the list
// is the old one or the new one, byte for byte, and the next remove leaves the new one and no copy.
TEST(ListCrash, AKillAtAnySystemCallOfARemoveLeavesTheOldListOrTheNewOne) {
  const std::string keep = "100,60,\"K\",\"Keep\",\"KEEP\",0\r\n";
  const std::string goes = "200,160,\"ICON\",\"NAME\",\"CMD\",0\r\n";
  const struct {
    const char* name;
    std::string list;
    std::string after;
  } lists[] = {
      {"in the middle", keep + goes + keep, keep + keep},
      {"last, without a line end", keep + goes.substr(0, goes.size() - 2), keep},
      {"before an end mark with a record behind it", keep + goes + "\x1A" + goes,
       keep + "\x1A" + goes},
  };
  const Program remove = {
      "remove", {WIZARD_APP, "remove", "--command", "CMD", "--name", "NAME", "--icon", "ICON"}};
  for (const auto& test : lists) {
    const TempDir dir;
    const std::string path = dir.File("desktop");
    const std::string copy = dir.File(".desktop.removing");
    WriteBytes(path, test.list);
    ASSERT_EQ(RunProgram(dir.Path(), Traced(remove, {"-o", dir.File("calls.log")})), 0)
        << test.name;
    ASSERT_EQ(ReadBytes(path), test.after) << test.name;
    const std::vector<TracedCall> calls =
        list_test::CallsFromTheListsOpen(dir.File("calls.log"), false);
    ASSERT_GE(calls.size(), 10u) << test.name << ": the remove's calls were not found";

    for (const TracedCall& call : calls) {
      const std::string where = std::string(test.name) + ", killed at " + call.name + " #" +
                                std::to_string(call.occurrence);
      WriteBytes(path, test.list);
      const std::string inject =
          "inject=" + call.name + ":signal=SIGKILL:when=" + std::to_string(call.occurrence);
      ASSERT_EQ(RunProgram(dir.Path(), Traced(remove, {"-o", "/dev/null", "-e", inject})),
                128 + SIGKILL)
          << where;
      const std::optional<std::string> killed = ReadBytes(path);
      EXPECT_TRUE(killed == test.list || killed == test.after) << where;

      EXPECT_EQ(RunProgram(dir.Path(), remove.command), 0) << where;
      EXPECT_EQ(ReadBytes(path), test.after) << where;
      EXPECT_FALSE(ReadBytes(copy).has_value()) << where << ": a copy was left behind";
    }
  }
}
#endif

}  // namespace
