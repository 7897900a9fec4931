// The stderr line for an error on the list: the program, the list's full path, the error's
// message and number, and what it most likely means.
#include "wizard/error_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/error_numbers.h"
#include "temp_dir.h"
#include "working_directory.h"

namespace {

TEST(ListErrorLine, NamesTheProgramThePathTheErrorAndAHintWhereOneHelps) {
  struct Case {
    int error;
    const char* line;
  };
  const Case cases[] = {
      {platform::kFileNotFound,
       "p: /d/desktop: File not found (error 53): start the wizard in the folder of the desktop "
       "list, or give that folder with -C DIR (\"shortcut-wizard where\" tells which list the "
       "window takes)"},
      {platform::kPermissionDenied,
       "p: /d/desktop: Permission denied (error 70): the list stayed locked by another program "
       "for 10 s, or the disk is read-only"},
      {platform::kPathFileAccessError,
       "p: /d/desktop: Path/File access error (error 75): the list is not a regular file or "
       "cannot be written"},
      {platform::kInputPastEndOfFile,
       "p: /d/desktop: Input past end of file (error 62): the list is empty or ends inside a "
       "record"},
      {platform::kDiskFull, "p: /d/desktop: Disk full (error 61): the disk is full"},
      {platform::kDeviceIoError,
       "p: /d/desktop: Device I/O error (error 57): the disk failed, or the list was changed by "
       "another program during the write (or kept changing for 10 s)"},
      {platform::kOverflow, "p: /d/desktop: Overflow (error 6)"},
      {99, "p: /d/desktop: Unprintable error (error 99)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wizard::ListErrorLine("p", "/d/desktop", c.error), c.line);
  }
}

TEST(ListErrorLine, BeforeThePagesSaysWhereToStartAndBreaksIntoLinesForAMessageBox) {
  EXPECT_EQ(wizard::ListCheckLine("p", "/d/desktop", platform::kFileNotFound),
            wizard::ListErrorLine("p", "/d/desktop", platform::kFileNotFound));
  EXPECT_EQ(wizard::ListCheckLine("p", "/d/desktop", platform::kPathFileAccessError),
            "p: /d/desktop: Path/File access error (error 75): the list is not a regular file or "
            "cannot be written; start the wizard in the folder of the desktop list, or give that "
            "folder with -C DIR (\"shortcut-wizard where\" tells which list the window takes)");
  EXPECT_EQ(wizard::ListCheckLine("p", "/d/desktop", platform::kOverflow),
            "p: /d/desktop: Overflow (error 6): start the wizard in the folder of the desktop "
            "list, or give that folder with -C DIR (\"shortcut-wizard where\" tells which list "
            "the window takes)");
  EXPECT_EQ(wizard::ForAMessageBox("p: /d/desktop: Path/File access error (error 75): not a "
                                   "regular file; start elsewhere"),
            "p:\n/d/desktop:\nPath/File access error (error 75):\nnot a regular file;\nstart "
            "elsewhere");
}

TEST(ListPath, IsTheListInTheWorkingDirectoryByItsFullPath) {
  const TempDir folder;
  {
    const WorkingDirectory in(folder.Path().string());
    EXPECT_EQ(wizard::ListPath(), (std::filesystem::canonical(folder.Path()) / "desktop").string());
  }
  {
    const WorkingDirectory in("/");
    EXPECT_EQ(wizard::ListPath(), "/desktop");
  }
  const TempDir doomed;
  const WorkingDirectory in(doomed.Path().string());
  std::filesystem::remove(doomed.Path());
  EXPECT_EQ(wizard::ListPath(), "desktop");
}

}  // namespace
