// Which folder's list the window takes, and the remembered folder's file: where it lives by the
// XDG rules, what a hand-edited one may hold, and that remembering replaces it whole or not at all.
#include "wizard/list_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "environment_guard.h"
#include "list_support.h"
#include "platform/error_numbers.h"

namespace {

using list_test::ReadBytes;
using list_test::TempDir;
using list_test::WorkingDirectory;
using list_test::WriteBytes;

const std::string kList = "100,60,\"ICON\",\"NAME\",\"CMD\",0\r\n";

// A home of the test's own, with its paths as strings.
class OwnHome : public PrivateHome {
 public:
  std::string Path() const { return Folder().Path().string(); }
  std::string File() const { return RememberedFile(); }
};

TEST(RememberedFolderFile, FollowsXdgConfigHomeElseTheHomeFolder) {
  OwnHome home;
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"unset", std::nullopt, home.Path() + "/.config/shortcut-wizard/list-folder"},
      {"empty", "", home.Path() + "/.config/shortcut-wizard/list-folder"},
      {"relative, which XDG says to ignore", "conf",
       home.Path() + "/.config/shortcut-wizard/list-folder"},
      {"absolute", "/etc/xdg-own", "/etc/xdg-own/shortcut-wizard/list-folder"},
  };
  for (const Case& c : cases) {
    home.Env().Set("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(wizard::RememberedFolderFile(), c.file) << c.name;
  }
}

TEST(ReadRememberedFolder, TakesOneAbsoluteFolderAndNamesTheLineOfAnythingElse) {
  const OwnHome home;
  const TempDir lists;
  WriteBytes(lists.File("plain-file"), "x");
  using State = wizard::RememberedFolder::State;
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nothing: no file
    State state;
    std::string folder_or_error;  // the folder, or the start of the error after the file's name
  };
  const std::vector<Case> cases = {
      {"no file", std::nullopt, State::kNone, ""},
      {"a folder and a line feed", lists.Path() + "\n", State::kFolder, lists.Path()},
      {"without the line feed", lists.Path(), State::kFolder, lists.Path()},
      {"blank lines after it", lists.Path() + "\n\n\n", State::kFolder, lists.Path()},
      {"a folder that is gone", "/gone/for/good\n", State::kFolder, "/gone/for/good"},
      {"empty", "", State::kBroken, ":1: the line is empty"},
      {"a relative path", "games/dos\n", State::kBroken, ":1: \"games/dos\" is not an absolute"},
      {"a file, not a folder", lists.File("plain-file") + "\n", State::kBroken,
       ":1: " + lists.File("plain-file") + " is not a folder"},
      {"a second path", lists.Path() + "\n\n/other\n", State::kBroken, ":3: a second line"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(home.File());
    if (c.bytes) {
      home.Remember(*c.bytes);
    }
    const wizard::RememberedFolder read = wizard::ReadRememberedFolder();
    EXPECT_EQ(read.state, c.state) << c.name;
    if (c.state == State::kFolder) {
      EXPECT_EQ(read.folder, c.folder_or_error) << c.name;
    } else if (c.state == State::kBroken) {
      EXPECT_EQ(read.error.rfind(home.File() + c.folder_or_error, 0), 0u)
          << c.name << ": " << read.error;
    }
  }
}

TEST(CheckListFolder, FindsExactlyOneListInAnyCaseAndReadsItToItsEnd) {
  const OwnHome home;
  struct Case {
    const char* name;
    std::vector<std::string> files;  // each holding `bytes`
    std::string bytes;
    int status;
    std::string words;  // after the folder's path
  };
  const std::vector<Case> cases = {
      {"desktop", {"desktop"}, kList, 0, ""},
      {"DESKTOP", {"DESKTOP"}, kList, 0, ""},
      {"Desktop", {"Desktop"}, kList, 0, ""},
      {"none", {}, "", platform::kFileNotFound, "/desktop: File not found (error 53)"},
      {"two spellings",
       {"DESKTOP", "desktop"},
       kList,
       platform::kPathFileAccessError,
       "/DESKTOP and FOLDER/desktop: Path/File access error (error 75): their names differ"},
      {"empty",
       {"DESKTOP"},
       "",
       platform::kInputPastEndOfFile,
       "/DESKTOP:1:1: Input past end of file (error 62): the list is empty"},
      {"a broken second record",
       {"desktop"},
       kList + "7,70000,\"a\",\"b\",\"c\",0\r\n",
       platform::kOverflow,
       "/desktop:2:3: Overflow (error 6)"},
  };
  for (const Case& c : cases) {
    const TempDir folder;
    for (const std::string& file : c.files) {
      WriteBytes(folder.File(file), c.bytes);
    }
    const wizard::FolderCheck check = wizard::CheckListFolder(folder.Path());
    EXPECT_EQ(check.status, c.status) << c.name;
    std::string words = c.words.empty() ? "" : folder.Path() + c.words;
    if (const size_t at = words.find("FOLDER"); at != std::string::npos) {
      words.replace(at, 6, folder.Path());
    }
    EXPECT_EQ(check.words.substr(0, words.size()), words) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(check.list_path, folder.File(c.files.front())) << c.name;
    }
    for (const std::string& file : c.files) {
      EXPECT_EQ(ReadBytes(folder.File(file)), c.bytes) << c.name << ": " << file << " changed";
    }
  }
}

TEST(CheckListFolder, AFolderOfAnotherCaseIsNoCandidateButAnExactOneIsTold) {
  const OwnHome home;
  const TempDir folder;
  std::filesystem::create_directory(folder.File("Desktop"));
  EXPECT_EQ(wizard::CheckListFolder(folder.Path()).status, platform::kFileNotFound);
  WriteBytes(folder.File("DESKTOP"), kList);
  EXPECT_EQ(wizard::CheckListFolder(folder.Path()).status, 0);
  std::filesystem::create_directory(folder.File("desktop"));
  EXPECT_EQ(wizard::CheckListFolder(folder.Path()).status, platform::kPathFileAccessError);
}

TEST(RememberListFolder, WritesTheFolderMakingTheConfigurationFolderAndForgetDropsIt) {
  OwnHome home;
  const TempDir config;
  home.Env().Set("XDG_CONFIG_HOME", config.Path() + "/deeper/config");
  const std::string file = config.Path() + "/deeper/config/shortcut-wizard/list-folder";
  std::string error;
  ASSERT_EQ(wizard::RememberListFolder("/srv/dos", error), 0) << error;
  EXPECT_EQ(ReadBytes(file), "/srv/dos\n");
  ASSERT_EQ(wizard::RememberListFolder("/srv/other", error), 0) << error;
  EXPECT_EQ(ReadBytes(file), "/srv/other\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config.Path() +
                                                              "/deeper/config/shortcut-wizard"),
                          {}),
            1)
      << "a new file was left beside the remembered one";
  EXPECT_EQ(wizard::RememberListFolder("relative", error), EINVAL);
  EXPECT_EQ(ReadBytes(file), "/srv/other\n");
  ASSERT_EQ(wizard::ForgetListFolder(error), 0) << error;
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(wizard::ForgetListFolder(error), 0) << "forgetting nothing is no error";
}

// Fails the `fail_at`-th call of the file system (from 1) with EIO, counting every call.
class FailingAtCallFileSystem : public platform::FileSystem {
 public:
  explicit FailingAtCallFileSystem(int fail_at) : fail_at_(fail_at) {}
  int calls = 0;
  bool failed = false;

  int Open(const char* path, int flags, mode_t mode) override {
    return Fails() ? -1 : FileSystem::Open(path, flags, mode);
  }
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    return Fails() ? -1 : FileSystem::Write(fd, buffer, count);
  }
  int Fsync(int fd) override { return Fails() ? -1 : FileSystem::Fsync(fd); }
  int Close(int fd) override {
    const bool fails = Fails();
    FileSystem::Close(fd);
    return fails ? -1 : 0;
  }
  int Stat(const char* path, struct stat* status) override {
    return Fails() ? -1 : FileSystem::Stat(path, status);
  }
  int Rename(const char* from, const char* to) override {
    return Fails() ? -1 : FileSystem::Rename(from, to);
  }
  int Mkdir(const char* path, mode_t mode) override {
    return Fails() ? -1 : FileSystem::Mkdir(path, mode);
  }

 private:
  bool Fails() {
    if (++calls == fail_at_) {
      failed = true;
      errno = EIO;
      return true;
    }
    return false;
  }
  int fail_at_;
};

// A failure at any call leaves the old file or the new one, and says so by its status.
TEST(RememberListFolder, AFailureAtAnyCallLeavesTheOldFileOrTheNewOne) {
  const OwnHome home;
  for (int fail_at = 1;; ++fail_at) {
    home.Remember("/old/folder\n");
    FailingAtCallFileSystem fs(fail_at);
    std::string error;
    const int status = wizard::RememberListFolder("/new/folder", error, fs);
    if (!fs.failed) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(ReadBytes(home.File()), "/new/folder\n");
      EXPECT_GE(fail_at, 5) << "fewer calls than a write, a sync and a rename take";
      break;
    }
    const std::optional<std::string> left = ReadBytes(home.File());
    EXPECT_TRUE(left == "/old/folder\n" || left == "/new/folder\n") << "call " << fail_at;
    if (status != 0) {
      EXPECT_EQ(left, "/old/folder\n") << "call " << fail_at << " failed yet the file changed";
      EXPECT_NE(error.find(home.Path()), std::string::npos) << error;
    }
  }
}

TEST(ChooseListFolder, TakesTheGivenFolderElseAListHereElseTheRememberedOne) {
  const OwnHome home;
  const TempDir here, remembered;
  WriteBytes(remembered.File("DESKTOP"), kList);
  using wizard::ListOrigin;
  struct Case {
    const char* name;
    bool given;
    std::vector<std::string> here_files;  // "+" for a folder
    std::optional<std::string> remembered_file;
    ListOrigin origin;
    std::string folder;
  };
  const std::string canonical_here = std::filesystem::canonical(here.Path()).string();
  const std::vector<Case> cases = {
      {"given", true, {}, remembered.Path() + "\n", ListOrigin::kGiven, canonical_here},
      {"a list here",
       false,
       {"Desktop"},
       remembered.Path() + "\n",
       ListOrigin::kCurrent,
       canonical_here},
      {"two lists here are told, not passed over",
       false,
       {"desktop", "DESKTOP"},
       remembered.Path() + "\n",
       ListOrigin::kCurrent,
       canonical_here},
      {"only a Desktop folder here",
       false,
       {"+Desktop"},
       remembered.Path() + "\n",
       ListOrigin::kRemembered,
       remembered.Path()},
      {"nothing here",
       false,
       {},
       remembered.Path() + "\n",
       ListOrigin::kRemembered,
       remembered.Path()},
      {"nothing remembered", false, {}, std::nullopt, ListOrigin::kNone, ""},
      {"a broken remembered file", false, {}, "relative\n", ListOrigin::kNone, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(here.Path());
    std::filesystem::create_directory(here.Path());
    for (const std::string& file : c.here_files) {
      if (file.front() == '+') {
        std::filesystem::create_directory(here.File(file.substr(1)));
      } else {
        WriteBytes(here.File(file), kList);
      }
    }
    std::filesystem::remove(home.File());
    if (c.remembered_file) {
      home.Remember(*c.remembered_file);
    }
    const WorkingDirectory inside(here.Path());
    const wizard::ListChoice choice = wizard::ChooseListFolder(c.given);
    EXPECT_EQ(choice.origin, c.origin) << c.name;
    EXPECT_EQ(choice.folder, c.folder) << c.name;
    EXPECT_EQ(choice.remembered_error.empty(), c.remembered_file != "relative\n") << c.name;
  }
}

}  // namespace
