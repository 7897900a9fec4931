// The list as an unprivileged user meets it: read-only, unreadable, in a folder it cannot write.
// The replay program runs as "nobody" (setpriv), since root ignores file modes.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "list_support.h"
#include "platform/program_end.h"

namespace {

using list_test::ReadBytes;
using list_test::TempDir;
using list_test::WriteBytes;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
const std::string kList = "200,999,\"a\",\"b\",\"c\",0\r\n";
const std::string kAppended = kList + "300,260,\"ICON\",\"NAME\",\"CMD\",0\r\n";

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The replay program and its script, where "nobody" can reach them.
class Unprivileged : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "dropping privileges needs root";
    }
    ASSERT_EQ(::chmod(tools_.Path().c_str(), 0755), 0);
    std::filesystem::copy_file(WIZARD_REPLAY, tools_.File("wizard-replay"));
    ASSERT_EQ(::chmod(tools_.File("wizard-replay").c_str(), 0755), 0);
    WriteBytes(tools_.File("finish.script"), list_test::FinishScript());
    ASSERT_EQ(::chmod(tools_.File("finish.script").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(lists_.Path().c_str(), 0755), 0);
  }

  // Runs the wizard to "Finish" as nobody in the lists folder.
  int FinishAsNobody() {
    return list_test::RunProgram(lists_.Path(),
                                 {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                  tools_.File("wizard-replay"), tools_.File("finish.script")});
  }

  void MakeList(const std::string& name, uid_t owner, mode_t mode) {
    WriteBytes(lists_.File(name), kList);
    ASSERT_EQ(::chown(lists_.File(name).c_str(), owner, owner == 0 ? 0 : kNogroup), 0);
    ASSERT_EQ(::chmod(lists_.File(name).c_str(), mode), 0);
  }

  TempDir tools_;
  TempDir lists_;
};

struct PermissionCase {
  const char* name;
  uid_t owner;
  mode_t mode;
  int status;
};

TEST_F(Unprivileged, ListsItMayNotChangeStayAsTheyWere) {
  const std::vector<PermissionCase> cases = {
      {"another user's list", 0, 0644, platform::kPathFileAccessError},
      {"another user's read-only list", 0, 0444, platform::kPathFileAccessError},
      {"another user's unreadable list", 0, 0600, platform::kPathFileAccessError},
      {"its own read-only list", kNobody, 0444, platform::kPathFileAccessError},
      {"its own write-only list", kNobody, 0200, platform::kPathFileAccessError},
  };
  for (const PermissionCase& test : cases) {
    MakeList("desktop", test.owner, test.mode);
    const std::set<std::string> names = Names(lists_.Path());
    EXPECT_EQ(FinishAsNobody(), test.status) << test.name;
    EXPECT_EQ(ReadBytes(lists_.File("desktop")), kList) << test.name;
    struct stat after {};
    ASSERT_EQ(::stat(lists_.File("desktop").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, test.mode) << test.name;
    EXPECT_EQ(after.st_uid, test.owner) << test.name;
    EXPECT_EQ(Names(lists_.Path()), names) << test.name;
    ASSERT_EQ(::unlink(lists_.File("desktop").c_str()), 0);
  }
}

TEST_F(Unprivileged, AppendsToItsOwnListInAFolderItCannotWrite) {
  MakeList("desktop", kNobody, 0640);
  EXPECT_EQ(FinishAsNobody(), 0);
  EXPECT_EQ(ReadBytes(lists_.File("desktop")), kAppended);
  struct stat after {};
  ASSERT_EQ(::stat(lists_.File("desktop").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, kNobody);
  EXPECT_EQ(Names(lists_.Path()), std::set<std::string>{"desktop"});
}

TEST_F(Unprivileged, AMissingListIsNotCreated) {
  EXPECT_EQ(FinishAsNobody(), platform::kFileNotFound);
  EXPECT_TRUE(Names(lists_.Path()).empty());
}

TEST_F(Unprivileged, AppendsThroughALinkToAListItMayChange) {
  MakeList("real", kNobody, 0600);
  ASSERT_EQ(::symlink("real", lists_.File("desktop").c_str()), 0);
  EXPECT_EQ(FinishAsNobody(), 0);
  EXPECT_EQ(ReadBytes(lists_.File("real")), kAppended);
  struct stat link {};
  ASSERT_EQ(::lstat(lists_.File("desktop").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(Names(lists_.Path()), (std::set<std::string>{"desktop", "real"}));
}

TEST_F(Unprivileged, ALinkToAListItMayNotChangeLeavesBothAlone) {
  MakeList("real", 0, 0644);
  ASSERT_EQ(::symlink("real", lists_.File("desktop").c_str()), 0);
  EXPECT_EQ(FinishAsNobody(), platform::kPathFileAccessError);
  EXPECT_EQ(ReadBytes(lists_.File("real")), kList);
  struct stat link {};
  ASSERT_EQ(::lstat(lists_.File("desktop").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
}

#ifdef WIZARD_APP
// "add --dry-run" and "check" answer whether a Finish would work, as the user running them: the
// status of the Finish on the same list, and the list left as it was.
TEST_F(Unprivileged, DryRunAndCheckEndAsAFinishOnTheSameList) {
  std::filesystem::copy_file(WIZARD_APP, tools_.File("shortcut-wizard"));
  ASSERT_EQ(::chmod(tools_.File("shortcut-wizard").c_str(), 0755), 0);
  const std::vector<PermissionCase> cases = {
      {"another user's list", 0, 0644, platform::kPathFileAccessError},
      {"its own read-only list", kNobody, 0444, platform::kPathFileAccessError},
      {"its own list", kNobody, 0644, 0},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"add", "--dry-run", "--command", "CMD", "--name", "NAME"}, {"check"}};
  for (const PermissionCase& test : cases) {
    MakeList("desktop", test.owner, test.mode);
    const int finish = FinishAsNobody();
    EXPECT_EQ(finish, test.status) << test.name;
    ASSERT_EQ(::unlink(lists_.File("desktop").c_str()), 0);
    MakeList("desktop", test.owner, test.mode);
    for (const std::vector<std::string>& command : commands) {
      std::vector<std::string> argv = {"setpriv", "--reuid=nobody", "--regid=nogroup",
                                       "--clear-groups", tools_.File("shortcut-wizard")};
      argv.insert(argv.end(), command.begin(), command.end());
      EXPECT_EQ(list_test::RunProgram(lists_.Path(), argv), finish)
          << test.name << ", " << command.front();
      EXPECT_EQ(ReadBytes(lists_.File("desktop")), kList) << test.name << ", " << command.front();
    }
    ASSERT_EQ(::unlink(lists_.File("desktop").c_str()), 0);
  }
}

// A folder the user may not enter: every command ends as a Finish there, with no permission.
TEST_F(Unprivileged, AFolderItMayNotEnterEndsAsAFinishThere) {
  std::filesystem::copy_file(WIZARD_APP, tools_.File("shortcut-wizard"));
  ASSERT_EQ(::chmod(tools_.File("shortcut-wizard").c_str(), 0755), 0);
  MakeList("desktop", kNobody, 0644);
  ASSERT_EQ(::chmod(lists_.Path().c_str(), 0700), 0);
  const std::vector<std::vector<std::string>> commands = {
      {"check"}, {"add", "--command", "CMD", "--name", "NAME"}};
  for (const std::vector<std::string>& command : commands) {
    std::vector<std::string> argv = {"setpriv",
                                     "--reuid=nobody",
                                     "--regid=nogroup",
                                     "--clear-groups",
                                     tools_.File("shortcut-wizard"),
                                     "-C",
                                     lists_.Path()};
    argv.insert(argv.end(), command.begin(), command.end());
    EXPECT_EQ(list_test::RunProgram(tools_.Path(), argv), platform::kPathFileAccessError)
        << command.front();
  }
  EXPECT_EQ(ReadBytes(lists_.File("desktop")), kList);
}
#endif

}  // namespace
