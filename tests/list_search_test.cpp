// The search for desktop lists: the folders emulators mount, read from their configuration files,
// and the bounded walk below them. Every case builds its own home in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "environment_guard.h"
#include "temp_dir.h"
#include "wizard/emulator_mounts.h"
#include "wizard/list_search.h"

namespace wizard_test {
namespace {

namespace fs = std::filesystem;
using wizard::AutoexecMounts;
using wizard::EmulatorMountedFolders;
using wizard::FindListFolders;
using wizard::FoundListFolder;
using wizard::ListSearchLimits;

struct MountCase {
  const char* name;
  std::string configuration;
  std::vector<std::string> folders;
};

TEST(EmulatorMounts, MountLinesOfTheAutoexecSection) {
  const MountCase cases[] = {
      {"one mount", "[autoexec]\nmount c /dos\n", {"/dos"}},
      {"only the autoexec section",
       "[sdl]\nmount c /not\n[autoexec]\nmount c /yes\n[dos]\nmount d /neither\n",
       {"/yes"}},
      {"section name and command in any case", "[AutoExec]\r\nMOUNT C /dos\r\n", {"/dos"}},
      {"quoted folder with blanks and options",
       "[autoexec]\nmount d \"/home/ann/my games\" -t dir -freesize 512\n",
       {"/home/ann/my games"}},
      {"options before the drive", "[autoexec]\nmount -t dir c /dos\n", {"/dos"}},
      {"drive with a colon, echo off", "[autoexec]\n@mount c: /dos/\n", {"/dos"}},
      {"home folder", "[autoexec]\nmount c ~/dos\nmount d ~\n", {"/home/ann/dos", "/home/ann"}},
      {"cd-roms, images, unmounts, relative folders and other commands left out",
       "[autoexec]\nmount e /cd -t cdrom\nmount f /iso -t ISO\nmount -u c\nmount c dos\n"
       "imgmount c /disk.img\nc:\nrem mount c /rem\n# mount c /comment\nmount c\n",
       {}},
      {"each folder once, in order",
       "[autoexec]\nmount c /b\nmount d /a\nmount e /b\n",
       {"/b", "/a"}},
      {"no autoexec section", "[cpu]\ncycles=max\n", {}},
      {"the last line without a line feed", "[autoexec]\n  mount c /dos", {"/dos"}},
  };
  for (const MountCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AutoexecMounts(c.configuration, "/home/ann"), c.folders);
  }
}

TEST(EmulatorMounts, TildeWithoutAHomeMountsNothing) {
  EXPECT_TRUE(AutoexecMounts("[autoexec]\nmount c ~/dos\n", "").empty());
}

// Every configuration folder of the family is read, files in name order, folders in a fixed
// order; files that are not .conf are passed over; dosemu's drive C comes last.
TEST(EmulatorMounts, ConfigurationFilesInTheirDefaultPlaces) {
  TempDir home;
  TempDir config;
  const std::string h = home.Path().string();
  fs::create_directories(home / ".dosbox");
  fs::create_directories(config / "dosbox");
  fs::create_directories(config / "dosbox-x");
  fs::create_directories(home / ".var/app/io.github.dosbox-staging/config/dosbox");
  home.Write(".dosbox/dosbox-0.74.conf", "[autoexec]\nmount c ~/one\n");
  home.Write(".dosbox/b.conf", "[autoexec]\nmount c ~/two\n");
  home.Write(".dosbox/notes.txt", "[autoexec]\nmount c ~/never\n");
  config.Write("dosbox/dosbox-staging.conf", "[autoexec]\nmount c /three\nmount d ~/one\n");
  config.Write("dosbox-x/dosbox-x.conf", "[autoexec]\nmount c /four\n");
  home.Write(".var/app/io.github.dosbox-staging/config/dosbox/dosbox-staging.conf",
             "[autoexec]\nmount c /five\n");
  const std::vector<std::string> expected = {h + "/two", h + "/one", "/three",
                                             "/four",    "/five",    h + "/.dosemu/drive_c"};
  EXPECT_EQ(EmulatorMountedFolders({h, config.Path().string()}), expected);
  // Without a home nothing is searched.
  EXPECT_TRUE(EmulatorMountedFolders({"", config.Path().string()}).empty());
}

TEST(EmulatorMounts, TheEnvironmentGivesTheHome) {
  struct Case {
    const char* home;
    std::optional<std::string> config;  // nullopt: unset
    wizard::SearchHome expected;
  };
  const Case cases[] = {
      {"/home/ann", std::nullopt, {"/home/ann", "/home/ann/.config"}},
      {"/home/ann", "", {"/home/ann", "/home/ann/.config"}},
      {"/home/ann", "relative", {"/home/ann", "/home/ann/.config"}},
      {"/home/ann", "/xdg", {"/home/ann", "/xdg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.home) + " " + c.config.value_or("(unset)"));
    EnvironmentGuard environment;
    environment.Set("HOME", c.home);
    environment.Set("XDG_CONFIG_HOME", c.config);
    const wizard::SearchHome got = wizard::SearchHomeFromEnvironment();
    EXPECT_EQ(got.home, c.expected.home);
    EXPECT_EQ(got.config_home, c.expected.config_home);
  }
}

// A list file in `folder` (made with its parents), modified `age_s` seconds before a fixed time.
void PlaceList(const fs::path& folder, const std::string& name, int age_s) {
  fs::create_directories(folder);
  {
    std::ofstream out(folder / name, std::ios::binary);
    out << "100,100,\"shortcut\",\"A\",\"A.EXE\",0\r\n";
  }
  const timespec times[2] = {{1'700'000'000 - age_s, 0}, {1'700'000'000 - age_s, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), times, 0), 0);
}

std::vector<std::string> Folders(const std::vector<FoundListFolder>& found, const fs::path& root) {
  std::vector<std::string> folders;
  for (const FoundListFolder& f : found) {
    folders.push_back(fs::path(f.folder).lexically_relative(root).string() + ":" + f.list_name);
  }
  return folders;
}

bool AllRead(const std::string&) {
  return true;
}

// One tree for the walk's rules: lists at several depths and in several cases, a folder named
// like the list, two lists in one folder, a link out of the mounted folder, a link to a list.
TEST(ListSearch, FindsFoldersWithOneListNewestFirst) {
  TempDir root;
  const fs::path c = root / "c";
  PlaceList(c, "DESKTOP", 50);
  PlaceList(c / "shell", "desktop", 10);
  PlaceList(c / "a/b/c", "Desktop", 30);     // depth 3
  PlaceList(c / "a/b/c/d/e", "DESKTOP", 1);  // depth 5: too deep
  PlaceList(c / "twice", "desktop", 5);      // two lists: no program knows which one
  PlaceList(c / "twice", "DESKTOP", 5);
  fs::create_directories(c / "home/Desktop");  // a folder with the list's name is no list
  PlaceList(root / "outside", "DESKTOP", 2);   // reached only through a link
  fs::create_directory_symlink(root / "outside", c / "link-out");
  PlaceList(root / "elsewhere", "real", 20);
  fs::create_directories(c / "linked-list");
  fs::create_symlink(root / "elsewhere/real", c / "linked-list/DeskTop");
  fs::create_symlink(root / "missing", c / "a/desktop");  // a dangling link is no list

  const std::vector<std::string> expected = {"c/shell:desktop", "c/linked-list:DeskTop",
                                             "c/a/b/c:Desktop", "c:DESKTOP"};
  const ListSearchLimits limits;
  EXPECT_EQ(Folders(FindListFolders({c.string()}, limits, AllRead), root.Path()), expected);

  // A folder mounted twice, or inside another mount, counts once.
  EXPECT_EQ(
      Folders(FindListFolders({c.string(), (c / "shell").string(), c.string()}, limits, AllRead),
              root.Path()),
      expected);

  // Only folders whose list reads whole, and at most as many as asked.
  ListSearchLimits two = limits;
  two.folders = 2;
  const auto not_shell = [](const std::string& folder) { return !folder.ends_with("/shell"); };
  EXPECT_EQ(Folders(FindListFolders({c.string()}, two, not_shell), root.Path()),
            (std::vector<std::string>{"c/linked-list:DeskTop", "c/a/b/c:Desktop"}));

  // A mounted folder that is itself a link is followed; one that is missing gives nothing.
  fs::create_directory_symlink(c / "a", root / "mount-link");
  EXPECT_EQ(Folders(FindListFolders({(root / "mount-link").string(), (root / "none").string()},
                                    limits, AllRead),
                    root.Path()),
            (std::vector<std::string>{"mount-link/b/c/d/e:DESKTOP", "mount-link/b/c:Desktop"}));
}

TEST(ListSearch, DepthBound) {
  TempDir root;
  PlaceList(root / "m/1/2/3/4", "desktop", 1);
  const struct {
    int depth;
    size_t found;
  } cases[] = {{3, 0}, {4, 1}, {6, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    ListSearchLimits limits;
    limits.depth = c.depth;
    EXPECT_EQ(FindListFolders({(root / "m").string()}, limits, AllRead).size(), c.found);
  }
}

// The entry bound counts every entry read, "." and ".." too, over all mounted folders.
TEST(ListSearch, EntryBound) {
  TempDir root;
  PlaceList(root / "m", "desktop", 1);
  PlaceList(root / "n", "desktop", 2);
  for (int i = 0; i < 50; ++i) {
    root.Write("m/file" + std::to_string(i), "");
  }
  ListSearchLimits limits;
  limits.entries = 53;  // m's 50 files, its list, "." and ".."
  EXPECT_EQ(FindListFolders({(root / "m").string(), (root / "n").string()}, limits, AllRead).size(),
            1u);
  limits.entries = 52;  // the list may be the entry left unread
  EXPECT_LE(FindListFolders({(root / "m").string(), (root / "n").string()}, limits, AllRead).size(),
            1u);
  limits.entries = 200;
  EXPECT_EQ(FindListFolders({(root / "m").string(), (root / "n").string()}, limits, AllRead).size(),
            2u);
}

// The time budget on a clock of the test's own: each reading of it one millisecond later.
TEST(ListSearch, TimeBudgetKeepsWhatWasFound) {
  TempDir root;
  PlaceList(root / "m", "desktop", 3);
  PlaceList(root / "m/a", "desktop", 2);
  PlaceList(root / "m/a/b", "desktop", 1);
  uint64_t now = 0;
  const auto clock = [&now] { return now++; };
  ListSearchLimits limits;
  limits.budget_ms = 3;  // the start reads 0; folders are read at 1 and 2, not at 3
  EXPECT_EQ(Folders(FindListFolders({(root / "m").string()}, limits, AllRead, clock), root.Path()),
            (std::vector<std::string>{"m/a:desktop", "m:desktop"}));

  // A check that takes the whole budget is the last one made.
  now = 0;
  limits.budget_ms = 100;
  int checks = 0;
  const auto slow_check = [&](const std::string&) {
    ++checks;
    now += 1000;
    return true;
  };
  EXPECT_EQ(FindListFolders({(root / "m").string()}, limits, slow_check, clock).size(), 1u);
  EXPECT_EQ(checks, 1);
}

}  // namespace
}  // namespace wizard_test
