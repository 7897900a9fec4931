// A command of the program run as its own process on a list of the test's own, the way a script
// runs it: from another folder, the list's folder given by -C. What it prints, its status and the
// list it leaves are compared exactly.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "replay_process.h"
#include "temp_dir.h"

struct CommandCase {
  const char* name;
  std::string list;
  std::vector<std::string> args;
  int status;
  std::string out;         // exactly; PATH stands for the list's full path
  std::string err;         // exactly, the same way
  std::string list_after;  // empty: as it was
};

// Runs `program` for each case; `also`, when given, checks more in the list's folder after it.
inline void RunCommandCases(const std::string& program, const std::vector<CommandCase>& cases,
                            const std::function<void(const TempDir& lists)>& also = nullptr) {
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir start, lists;
    lists.Write("desktop", c.list);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-C", lists.Path().string()});
    const ReplayResult result = RunProcess(program, start.Path(), args);
    // The list's full path, as getcwd gives it after -C.
    const std::string path = std::filesystem::canonical(lists.Path()).string() + "/desktop";
    auto with_path = [&](std::string text) {
      for (size_t at = text.find("PATH"); at != std::string::npos; at = text.find("PATH", at)) {
        text.replace(at, 4, path);
      }
      return text;
    };
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, with_path(c.out));
    EXPECT_EQ(result.err, with_path(c.err));
    EXPECT_EQ(lists.Read("desktop"), c.list_after.empty() ? c.list : c.list_after);
    if (also) {
      also(lists);
    }
  }
}
