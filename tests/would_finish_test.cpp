// "add --dry-run" and "check" answer whether a Finish would work on the list: on a list that
// opens for reading but not for writing they end with the status the real add ends with, and the
// list stays as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "list_support.h"
#include "platform/null_host.h"
#include "platform/program_end.h"
#include "wizard/add_shortcut.h"
#include "wizard/check_list.h"

namespace {

using list_test::ReadBytes;
using list_test::TempDir;
using list_test::WorkingDirectory;
using list_test::WriteBytes;

const std::string kList = "200,999,\"a\",\"b\",\"c\",0\r\n";

// Every open that would write fails with `error`, as on a read-only file system (EROFS) or on a
// list the user may only read (EACCES); opens for reading work.
class UnwritableFileSystem : public platform::FileSystem {
 public:
  explicit UnwritableFileSystem(int error) : error_(error) {}
  int Open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_ACCMODE) != O_RDONLY) {
      errno = error_;
      return -1;
    }
    return FileSystem::Open(path, flags, mode);
  }

 private:
  int error_;
};

TEST(WouldFinish, DryRunAndCheckEndAsAddOnAListThatCannotBeWritten) {
  struct Case {
    const char* name;
    int error;   // of every open for writing
    int status;  // of add, and so of the dry run and the check
  };
  const Case cases[] = {
      {"a read-only file system", EROFS, platform::kPermissionDenied},
      {"a list the user may only read", EACCES, platform::kPathFileAccessError},
      {"nothing in the way", 0, 0},
  };
  const wizard::ShortcutTexts texts{"CMD", "NAME", "ICON"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir folder;
    WriteBytes(folder.File("desktop"), kList);
    const WorkingDirectory inside(folder.Path());
    UnwritableFileSystem unwritable(c.error);
    platform::FileSystem& fs =
        c.error == 0 ? platform::PosixFileSystem() : static_cast<platform::FileSystem&>(unwritable);
    platform::NullHost host;

    wizard::FinishOutcome outcome;
    wizard::FinishRules dry_run;
    dry_run.dry_run = true;
    EXPECT_EQ(wizard::AddShortcut(host, texts, dry_run, outcome, fs), c.status) << "the dry run";
    EXPECT_EQ(wizard::CheckList(fs).status, c.status) << "the check";
    EXPECT_EQ(ReadBytes(folder.File("desktop")), kList);
    // The real add, last: it is what the two answer for.
    const std::string after =
        c.status == 0 ? kList + "300,260,\"ICON\",\"NAME\",\"CMD\",0\r\n" : kList;
    EXPECT_EQ(wizard::AddShortcut(host, texts, fs), c.status) << "the add";
    EXPECT_EQ(ReadBytes(folder.File("desktop")), after);
  }
}

}  // namespace
