// A list on a file system mounted read-only: every command that would write, or answers whether a
// Finish would, ends with 70 at once and says that the file system is read-only, not that another
// program held the lock. The file system is a small one mounted in a mount namespace of the run's
// own, so the test needs root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "replay_process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kList = "100,60,\"C:\\OLD\\OLD.ICO\",\"Old\",\"C:\\OLD\\OLD.EXE\",0\r\n";
constexpr int kCannotMount = 77;

// Mounts a file system on $1 holding the list $2, makes it read-only and runs the rest there.
const char* const kOnAReadOnlyList =
    "mount -t tmpfs -o size=64k,mode=0755 none \"$1\" || exit 77\n"
    "printf '%s' \"$2\" > \"$1/desktop\" || exit 77\n"
    "mount -o remount,ro \"$1\" || exit 77\n"
    "cd \"$1\" && shift 2 && exec \"$@\"\n";

TEST(ReadOnlyList, EveryCommandThatWouldWriteSaysTheFileSystemIsReadOnly) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "mounting a file system needs root";
  }
  struct Case {
    std::vector<std::string> args;
    const char* program;  // as the line names it
  };
  const Case cases[] = {
      {{"add", "--command", "C", "--name", "N"}, "shortcut-wizard add"},
      {{"add", "--once", "--command", "C", "--name", "N"}, "shortcut-wizard add"},
      {{"add", "--dry-run", "--command", "C", "--name", "N"}, "shortcut-wizard add"},
      {{"check"}, "shortcut-wizard check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const TempDir start, mount_point;
    std::vector<std::string> args = {
        "-m",  "--propagation",  "private", "sh",
        "-c",  kOnAReadOnlyList, "sh",      mount_point.Path().string(),
        kList, WIZARD_APP};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ReplayResult result = RunProcess("unshare", start.Path(), args);
    if (result.status == kCannotMount) {
      GTEST_SKIP() << "no file system could be mounted here: " << result.err;
    }
    EXPECT_EQ(result.status, 70) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string(c.program) + ": " +
                              fs::canonical(mount_point.Path()).string() +
                              "/desktop: Permission denied (error 70): the list is on a "
                              "read-only file system\n");
  }
}

}  // namespace
