// The list's name without case, through the file-system seam: on a file system that itself has
// no case nothing changes, and every opening of the list costs one folder read, no more.
#include <gtest/gtest.h>
#include <strings.h>

#include <filesystem>
#include <string>
#include <vector>

#include "list_support.h"
#include "platform/files/any_case.h"

namespace {

using list_test::ReadBytes;
using list_test::TempDir;
using list_test::WriteBytes;

const std::string kList = "100,60,\"ICON\",\"NAME\",\"CMD\",0\r\n";
const std::string kRecord = "200,160,\"ICON\",\"NAME\",\"CMD\",0\r\n";

// Counts the folder reads and the openings of the list. With `folding`, a name of any case leads
// to the file that `spelling` names, as on a file system without case (the folder still lists
// the one spelling it keeps).
class CountingFileSystem : public platform::FileSystem {
 public:
  CountingFileSystem(std::string spelling, bool folding)
      : spelling_(std::move(spelling)), folding_(folding) {}
  int folder_reads = 0;
  int list_openings = 0;

  int ReadDirectory(const char* path, std::vector<std::string>& names) override {
    ++folder_reads;
    return FileSystem::ReadDirectory(path, names);
  }
  int Open(const char* path, int flags, mode_t mode) override {
    const std::string real = Real(path);
    if (strcasecmp(platform::NamePart(real).c_str(), "desktop") == 0) {
      ++list_openings;
    }
    return FileSystem::Open(real.c_str(), flags, mode);
  }
  int Stat(const char* path, struct stat* status) override {
    return FileSystem::Stat(Real(path).c_str(), status);
  }

 private:
  std::string Real(const std::string& path) const {
    const std::string name = platform::NamePart(path);
    if (folding_ && strcasecmp(name.c_str(), spelling_.c_str()) == 0) {
      return platform::FolderPart(path) + spelling_;
    }
    return path;
  }
  std::string spelling_;
  bool folding_;
};

TEST(ListNameSeam, OneFolderReadPerOpeningAndNothingChangesWithoutCase) {
  struct Case {
    const char* name;
    const char* spelling;
    bool folding;
  };
  const Case cases[] = {
      {"desktop, with case", "desktop", false},
      {"DESKTOP, with case", "DESKTOP", false},
      {"DESKTOP, without case", "DESKTOP", true},
      {"Desktop, without case", "Desktop", true},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    WriteBytes(dir.File(c.spelling), kList);
    CountingFileSystem fs(c.spelling, c.folding);
    EXPECT_EQ(list_test::RunFinish(dir.Path(), fs).status, 0) << c.name;
    EXPECT_EQ(ReadBytes(dir.File(c.spelling)), kList + kRecord) << c.name;
    // The lock, the reading and the append: three openings, each finding the name afresh.
    EXPECT_GE(fs.list_openings, 3) << c.name;
    EXPECT_EQ(fs.folder_reads, fs.list_openings) << c.name;
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      ++entries;
    }
    EXPECT_EQ(entries, 1u) << c.name << ": a file was made beside the list";
  }
}

}  // namespace
