// The commands whose output is their answer, with nowhere to write it: a full disk, a closed
// stdout, a pipe whose reader has gone. An answer that was not given must not end with 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kList = "100,60,\"C:\\OLD\\OLD.ICO\",\"Old\",\"C:\\OLD\\OLD.EXE\",0\r\n";

enum class Output { kFullDisk, kClosed, kPipeWithoutReader };

struct Ended {
  int status;
  std::string err;
};

// Runs shortcut-wizard with `args` in `folder`, its standard output as `output` says.
Ended RunWithOutput(const std::vector<std::string>& args, Output output, const TempDir& folder) {
  const TempDir streams;
  ChildOptions options;
  options.folder = folder.Path().string();
  options.stderr_path = (streams / "err").string();
  std::vector<std::string> argv = {WIZARD_APP};
  int pipe_fds[2] = {-1, -1};
  switch (output) {
    case Output::kFullDisk:
      options.stdout_path = "/dev/full";
      break;
    case Output::kClosed:
      // The shell closes it and then becomes the program.
      argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >&-", WIZARD_APP};
      break;
    case Output::kPipeWithoutReader:
      EXPECT_EQ(::pipe(pipe_fds), 0);
      ::close(pipe_fds[0]);
      options.stdout_fd = pipe_fds[1];
      break;
  }
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess program(argv, options);
  const int status = program.Wait();
  if (pipe_fds[1] >= 0) {
    ::close(pipe_fds[1]);
  }
  return {status, streams.Read("err")};
}

TEST(LostOutput, AnAnswerThatCouldNotBeWrittenIsAnErrorAndAGoneReaderEndsItQuietly) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* program;  // as the error line names it
  };
  const Case cases[] = {
      {"check", {"check"}, "shortcut-wizard check"},
      {"add --dry-run",
       {"add", "--dry-run", "--command", "EDIT", "--name", "Edit"},
       "shortcut-wizard add"},
      {"--help", {"--help"}, "shortcut-wizard"},
      {"check --help", {"check", "--help"}, "shortcut-wizard"},
      {"--version", {"--version"}, "shortcut-wizard"},
  };
  struct Way {
    Output output;
    int status;
    std::string line;  // after the program's name; empty: nothing on stderr
  };
  const Way ways[] = {
      {Output::kFullDisk, 61, ": standard output: Disk full (error 61): No space left on device\n"},
      {Output::kClosed, 57,
       ": standard output: Device I/O error (error 57): Bad file descriptor\n"},
      // Ended by SIGPIPE, as a tool that writes into a pipe whose reader stopped early.
      {Output::kPipeWithoutReader, 128 + SIGPIPE, ""},
  };
  for (const Case& c : cases) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(c.name) + ", output " +
                   std::to_string(static_cast<int>(way.output)));
      const TempDir folder;
      folder.Write("desktop", kList);
      const Ended ended = RunWithOutput(c.args, way.output, folder);
      EXPECT_EQ(ended.status, way.status) << ended.err;
      EXPECT_EQ(ended.err, way.line.empty() ? "" : c.program + way.line);
      EXPECT_EQ(folder.Read("desktop"), kList);
    }
  }
}

// A list that was changed stays changed, and the status says so, whatever became of the output.
TEST(LostOutput, AnAddThatWroteTheRecordEndsWith0) {
  for (const Output output : {Output::kFullDisk, Output::kClosed, Output::kPipeWithoutReader}) {
    SCOPED_TRACE(static_cast<int>(output));
    const TempDir folder;
    folder.Write("desktop", kList);
    const Ended ended =
        RunWithOutput({"add", "--once", "--command", "EDIT", "--name", "Edit"}, output, folder);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(ended.err, "");
    EXPECT_EQ(folder.Read("desktop"), kList + "200,160,\"shortcut\",\"Edit\",\"EDIT\",0\r\n");
  }
}

}  // namespace
