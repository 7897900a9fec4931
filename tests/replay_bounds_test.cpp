// The replay tool's bounds, as its own process under the faults that break them: scripts that
// never end (/dev/zero, an endless line, endless lines through a pipe) under a memory limit, a
// trace that cannot be written (a full device, a file-size limit), and shots under a file-size
// limit or in a folder where a link was planted under a shot's name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "png_reader.h"
#include "replay_process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMemoryLimit = 64ull << 20;

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Read without end before, these ran out of memory and aborted (status 134).
TEST(ReplayBounds, AScriptLineLongerThanTheLimitIsAScriptErrorAtItsLine) {
  if (AddressSanitizerBuild()) {
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
  }
  const TempDir files;
  files.Write("long", "wait 1\n\ntype " + std::string(16 << 20, 'x') + "\nwait 1\n");
  struct Case {
    const char* name;
    std::string script;
    std::string error;
  };
  const Case cases[] = {
      {"/dev/zero", "/dev/zero",
       "wizard-replay: /dev/zero:1: the line is longer than 16777216 "
       "bytes, the most a script line may have\n"},
      {"a type line one byte too long", (files / "long").string(),
       "wizard-replay: " + (files / "long").string() +
           ":3: the line is longer than 16777216 bytes, the most a script line may have\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const ReplayResult result =
        RunReplay(dir.Path(), {c.script}, "", ReplayLimits{kMemoryLimit, 60'000});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(result.out, "");
  }
}

// Lines without end through a pipe: the steps kept grow until memory runs out, which is status
// 14 with a message, not an abort.
TEST(ReplayBounds, EndlessLinesRunOutOfMemoryWithStatus14) {
  if (AddressSanitizerBuild()) {
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
  }
  const TempDir files;
  const fs::path pipe = files / "endless";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opened for reading and writing, the pipe opens at once and always has a reader: `yes` fills
  // it until it is stopped when the test ends.
  const int end = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(end, 0);
  ChildOptions writer;
  writer.stdout_fd = end;
  ChildProcess yes({"yes", "up"}, writer);
  ::close(end);
  const TempDir dir;
  const ReplayResult result =
      RunReplay(dir.Path(), {pipe.string()}, "", ReplayLimits{kMemoryLimit, 60'000});
  EXPECT_EQ(result.status, 14);
  EXPECT_EQ(result.err, "wizard-replay: out of memory\n");
  EXPECT_EQ(result.out, "");
}

// Typed into a field, a long line comes faster than the field takes it (each key past the field's
// end sounds a tone longer than a slot): the keys due but not yet read are held as the line's
// text, not key by key, so a 10 MB line fits the same limit as the script that holds it.
TEST(ReplayBounds, ALongLineTypedIntoAFieldFitsTheMemoryLimit) {
  if (AddressSanitizerBuild()) {
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
  }
  const TempDir files, dir;
  std::string waits;
  for (int i = 0; i < 250; ++i) {
    waits += "wait 100000\n";  // time for the field to take every key
  }
  files.Write("typed", "click 150 185\ntype " + std::string(10'000'000, 'x') + "\n" + waits);
  const ReplayResult result =
      RunReplay(dir.Path(), {(files / "typed").string()}, "", ReplayLimits{kMemoryLimit, 100'000});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "");
}

// Before, a full device lost the trace with status 0 and a file-size limit killed the tool.
TEST(ReplayBounds, ATraceThatCannotBeWrittenIsStatus2WithTheReason) {
  struct Case {
    const char* name;
    const char* trace;  // "@" stands for a file in the run's scratch folder
    uint64_t file_size_limit;
    const char* reason;
  };
  const Case cases[] = {
      {"a full device", "/dev/full", 0, "No space left on device"},
      {"a file-size limit past the first lines", "@", 200, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const TempDir files;
    const std::string trace = c.trace == std::string("@") ? (files / "trace").string() : c.trace;
    std::string keys;  // a trace of over 400 bytes, in lines of 12 bytes
    for (int i = 0; i < 40; ++i) {
      keys += "key Up\n";
    }
    const auto script = files.Write("script", keys);
    ReplayLimits limits;
    limits.file_size_bytes = c.file_size_limit;
    const ReplayResult result = RunReplay(dir.Path(), {"--trace", trace, script}, "", limits);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "wizard-replay: cannot write the trace " + trace + ": " + c.reason + "\n");
    EXPECT_EQ(result.out, "");
  }
}

// A link planted as final.png in a shared folder is replaced by the picture, and what it pointed
// to is left alone (before, the picture was written through the link).
TEST(ReplayBounds, AShotReplacesALinkAtItsNameAndNeverFollowsIt) {
  const TempDir dir;
  const TempDir files;
  const auto victim = files.Write("victim", "not to be written");
  const fs::path shots = files / "shots";
  fs::create_directory(shots);
  fs::create_symlink(victim, shots / "final.png");
  const auto script = files.Write("script", "wait 1\n");
  const ReplayResult result = RunReplay(dir.Path(), {"--shots", shots.string(), script.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(files.Read("victim"), "not to be written");
  EXPECT_FALSE(fs::is_symlink(shots / "final.png"));
  PngPicture picture;
  std::string error;
  EXPECT_TRUE(ReadPng((shots / "final.png").string(), picture, error)) << error;
  EXPECT_EQ(Names(shots), std::vector<std::string>{"final.png"});
}

// A picture that cannot be written whole (here past a file-size limit) leaves the one before it
// as it was, not half of the new one, and no file of its own (before, the limit killed the tool
// half-way through the picture, status 153).
TEST(ReplayBounds, AShotThatCannotBeWrittenWholeLeavesThePictureBeforeIt) {
  const TempDir dir;
  const TempDir files;
  const fs::path shots = files / "shots";
  const auto name_page = files.Write("name-page", "click 350 295\n");
  ASSERT_EQ(RunReplay(dir.Path(), {"--shots", shots.string(), name_page.string()}).status, 0);
  const std::string before = TempDir::ReadBytes(shots / "final.png");
  ASSERT_GT(before.size(), 1000u);

  const auto first_page = files.Write("first-page", "wait 1\n");
  ReplayLimits limits;
  limits.file_size_bytes = 1000;
  const ReplayResult result =
      RunReplay(dir.Path(), {"--shots", shots.string(), first_page.string()}, "", limits);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("wizard-replay: cannot save the shot " +
                            (shots / "final.png").string() + ": "),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
  EXPECT_EQ(TempDir::ReadBytes(shots / "final.png"), before);
  EXPECT_EQ(Names(shots), std::vector<std::string>{"final.png"});
}

}  // namespace
