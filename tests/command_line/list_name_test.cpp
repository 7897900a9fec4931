// The list's name has no case: "desktop", "DESKTOP" and "Desktop" are each the list for add (with
// its options), check and the replay, appended to under their own name; two spellings at once are
// refused by all of them, naming both, with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "list_support.h"
#include "platform/error_numbers.h"
#include "replay_process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kList = "100,60,\"C:\\OLD\\OLD.ICO\",\"Old\",\"C:\\OLD\\OLD.EXE\",0\r\n";
const std::string kRecord = "200,160,\"ICON\",\"NAME\",\"CMD\",0\r\n";

struct Program {
  const char* name;
  std::vector<std::string> command;  // WIZARD_REPLAY's script is "finish" in the folder
  bool writes;                       // appends the record when the list reads
};

std::vector<Program> Programs() {
  const std::vector<std::string> add = {WIZARD_APP, "add",  "--command", "CMD",
                                        "--name",   "NAME", "--icon",    "ICON"};
  std::vector<std::string> once = add, dry_run = add;
  once.push_back("--once");
  dry_run.push_back("--dry-run");
  return {{"add", add, true},
          {"add --once", once, true},
          {"add --dry-run", dry_run, false},
          {"check", {WIZARD_APP, "check"}, false},
          {"the replay", {WIZARD_REPLAY, "finish"}, true}};
}

ReplayResult RunIn(const Program& program, const TempDir& folder) {
  folder.Write("finish", list_test::FinishScript());
  std::vector<std::string> args(program.command.begin() + 1, program.command.end());
  const ReplayResult result = RunProcess(program.command.front(), folder.Path(), args);
  fs::remove(folder / "finish");
  return result;
}

std::set<std::string> Names(const TempDir& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(ListName, EachSpellingIsTheListAndKeepsItsName) {
  for (const char* spelling : {"desktop", "DESKTOP", "Desktop"}) {
    for (const Program& program : Programs()) {
      SCOPED_TRACE(std::string(spelling) + ", " + program.name);
      const TempDir folder;
      folder.Write(spelling, kList);
      // A folder of another case, as most homes hold: no candidate.
      fs::create_directory(folder / "DeskTop");
      const ReplayResult result = RunIn(program, folder);
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(folder.Read(spelling), program.writes ? kList + kRecord : kList);
      EXPECT_EQ(Names(folder), (std::set<std::string>{spelling, "DeskTop"}));
      if (program.command[1] == "check") {
        EXPECT_EQ(
            result.out.rfind((fs::canonical(folder.Path()) / spelling).string() + ": 1 record", 0),
            0u)
            << result.out;
      }
    }
  }
}

TEST(ListName, TwoSpellingsAreRefusedNamingBothAndNothingIsWritten) {
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.name);
    const TempDir folder;
    folder.Write("desktop", kList);
    folder.Write("DESKTOP", kList + kList);
    const ReplayResult result = RunIn(program, folder);
    EXPECT_EQ(result.status, platform::kPathFileAccessError);
    const std::string here = fs::canonical(folder.Path()).string();
    const std::string both = here + "/DESKTOP and " + here + "/desktop: Path/File access error";
    EXPECT_NE(result.err.find(both), std::string::npos) << result.err;
    EXPECT_EQ(folder.Read("desktop"), kList);
    EXPECT_EQ(folder.Read("DESKTOP"), kList + kList);
  }
}

}  // namespace
