// What the list file tests share: temporary folders, file bytes, and runs of the wizard that
// type three texts and press "Finish".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "platform/files/files.h"
#include "record_reading.h"
#include "temp_dir.h"
#include "working_directory.h"

namespace list_test {

// The shared temporary folder, with its paths as strings for the POSIX calls these tests make.
class TempDir : public ::TempDir {
 public:
  std::string Path() const { return ::TempDir::Path().string(); }
  std::string File(const std::string& name) const { return (*this / name).string(); }
};

// The shared working-directory guard.
using ::WorkingDirectory;

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The list in `bytes` as the finishing step reads it: record by record, item by item, to its end
// mark or its end, or to the reader's error. Bytes behind an end mark are never part of it.
ListReading ReadList(const std::string& bytes);
// Whether the list at `path` reads as the list `bytes` does: the same records, the same error.
::testing::AssertionResult ReadsAs(const std::string& path, const std::string& bytes);

// The texts typed on the three pages; an empty one is not typed at all.
struct Texts {
  std::string command = "CMD";
  std::string name = "NAME";
  std::string icon = "ICON";
};

// A replay script that types the texts and presses "Finish".
std::string FinishScript(const Texts& texts = {});

struct RunResult {
  int status = -1;     // the exit status: 0, or the run-time error's number
  std::string report;  // what the run-time error report wrote
};

// Runs the wizard in this process in `dir` until "Finish" ends it (wizard_run.h's RunScript).
RunResult RunFinish(const std::string& dir, platform::FileSystem& fs = platform::PosixFileSystem(),
                    const Texts& texts = {});

// The command line that runs the replay program on `script`.
std::vector<std::string> ReplayCommand(const std::string& script);

// Starts `command` in `dir` (child_process.h), its standard output dropped or sent to `output`, its
// errors shown with the test's own. With a `gate`, the child first waits for one byte from it: one
// write lets every waiting child go at once.
ChildProcess StartProgram(const std::string& dir, const std::vector<std::string>& command,
                          int gate = -1, int output = -1);
// The same, waiting for its exit status.
int RunProgram(const std::string& dir, const std::vector<std::string>& command);

}  // namespace list_test
