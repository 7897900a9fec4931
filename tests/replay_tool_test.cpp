// The wizard-replay tool run as its own process in a fresh folder: its exit statuses, its refusals
// before the wizard starts, its trace, its pictures and its keys from standard input. The traces
// below are worked out by hand from the clock rules and the pages' polling order (status, the hit
// tests while the left button is down, one key poll).
#include <gtest/gtest.h>

#include <png.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "png_reader.h"
#include "replay_process.h"
#include "temp_dir.h"

namespace {

struct TracedRun {
  ReplayResult result;
  std::string trace;
};

// Runs the script in a fresh empty folder with a trace, plus any other arguments.
TracedRun Replay(const std::string& script, std::vector<std::string> args = {},
                 const std::string& input = "", const ReplayLimits& limits = {}) {
  const TempDir dir;
  const TempDir files;  // script and trace live outside the run's folder
  args.push_back("--trace");
  args.push_back((files / "trace").string());
  args.push_back(files.Write("script", script).string());
  TracedRun run;
  run.result = RunReplay(dir.Path(), args, input, limits);
  run.trace = files.Read("trace");
  return run;
}

std::string LastLine(const std::string& text) {
  if (text.empty()) {
    return "";
  }
  const size_t start = text.rfind('\n', text.size() - 2);
  return text.substr(start == std::string::npos ? 0 : start + 1);
}

TEST(ReplayTool, ExitsWith0AfterEveryNormalEndAndWithTheNumberAfterAnError) {
  struct Case {
    const char* name;
    const char* script;
    bool stdin_keys;
    const char* input;
    int status;
    const char* last_trace_line;
  };
  const Case cases[] = {
      {"Cancel on the first page", "click 250 295\n", false, "", 0, "end normal\n"},
      {"Escape on the first page", "key Escape\n", false, "", 0, "end normal\n"},
      {"script used up", "wait 2\n", false, "", 0, "end script\n"},
      {"standard input used up", "", true, "", 0, "end normal\n"},
      {"Escape from standard input", "", true, "\x1b", 0, "end normal\n"},
      {"Finish without a desktop list",
       "click 120 185\nkey Enter\nclick 350 295\nclick 350 295\nclick 350 295\n", false, "", 53,
       "end error 53\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args;
    if (c.stdin_keys) {
      args.push_back("--stdin-keys");
    }
    const TracedRun run = Replay(c.script, args, c.input);
    EXPECT_EQ(run.result.status, c.status) << run.result.err;
    const std::string last = LastLine(run.trace);
    EXPECT_EQ(last.substr(last.find(' ') + 1), c.last_trace_line);
  }
}

TEST(ReplayTool, RefusesBadInvocationsWithStatus2BeforeTheWizardStarts) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the run's folder of scratch files
    const char* script;             // written to @/script
    const char* stderr_has;
  };
  const Case cases[] = {
      {"no script", {"--shots", "@/out"}, "", "SCRIPT is required"},
      {"unknown option", {"--bogus", "--shots", "@/out", "@/script"}, "", "--bogus"},
      {"two scripts",
       {"--shots", "@/out", "@/script", "@/script"},
       "",
       "wizard-replay: unexpected argument \"@/script\""},
      {"missing script", {"--shots", "@/out", "@/nothing"}, "", "@/nothing: cannot read"},
      {"script is a folder", {"--shots", "@/out", "@/out"}, "", "@/out: cannot read"},
      {"shot folder is a file", {"--shots", "@/script", "@/script"}, "", "@/script: the shot"},
      {"shot folder that cannot be made",
       {"--shots", "@/script/a", "@/script"},
       "",
       "@/script/a: the shot folder cannot be made"},
      {"trace is a folder", {"--trace", "@", "--shots", "@/out", "@/script"}, "", "cannot write"},
      {"unknown step",
       {"--shots", "@/out", "@/script"},
       "move 1 2\nbogus\n",
       "@/script:2: unknown step 'bogus'"},
      {"bad coordinates",
       {"--shots", "@/out", "@/script"},
       "# c\nclick 640 0\n",
       "@/script:2: 'click' needs X 0-639 and Y 0-479"},
      {"out-of-range byte",
       {"--shots", "@/out", "@/script"},
       "byte 256\n",
       "@/script:1: 'byte' needs a code 0-255"},
      {"bad key name",
       {"--shots", "@/out", "@/script"},
       "\n\nkey Foo\r\n",
       "@/script:3: unknown key 'Foo'"},
      {"shot name with a slash",
       {"--shots", "@/out", "@/script"},
       "shot a/b.png\n",
       "@/script:1: 'shot' needs a plain file name"},
      {"a character the field does not take",
       {"--shots", "@/out", "@/script"},
       "click 150 185\ntype caf\xC3\xA9\n",
       "@/script:2: 'type' has a character the field does not take: byte 195 at column 9"},
      {"a comment where a step's argument should be",
       {"--shots", "@/out", "@/script"},
       "wait # a while\n",
       "@/script:1: 'wait' needs a count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const TempDir files;
    std::filesystem::create_directory(files / "out");
    files.Write("script", c.script);
    auto expand = [&](std::string text) {
      for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, files.Path().string());
        at += files.Path().string().size();
      }
      return text;
    };
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
      args.push_back(expand(arg));
    }
    const ReplayResult result = RunReplay(dir.Path(), args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(expand(c.stderr_has)), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists(files / "out" / "final.png"));  // no run took place
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
}

// -C runs on the list of another folder while the script, the shots and the trace are named from
// where the tool started; "-" reads the script from standard input, which --stdin-keys then cannot
// also have. Names are relative to the start, so a tool that moved first would look in the list's
// folder and miss them.
TEST(ReplayTool, RunsOnTheListOfDashCWithTheOtherNamesFromWhereItStarted) {
  // The command line "EDIT" typed on the first page, then "Next >", "Next >", "Finish".
  const std::string script =
      "click 120 185\ntype EDIT\nkey Enter\nclick 350 295\nclick 350 295\nclick 350 295\n";
  const std::string list = "100,60,\"shortcut\",\"Old\",\"OLD\",0\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;  // LIST stands for the list's folder
    bool script_on_stdin;
    int status;
    const char* err;  // exactly; LIST as above
  };
  const Case cases[] = {
      {"a script file",
       {"-C", "LIST", "--shots", "shots", "--trace", "trace", "script"},
       false,
       0,
       ""},
      {"the script on standard input",
       {"--shots", "shots", "--trace", "trace", "--directory", "LIST", "-"},
       true,
       0,
       ""},
      {"the script and the keys both on standard input",
       {"-C", "LIST", "--stdin-keys", "--trace", "trace", "-"},
       true,
       2,
       "wizard-replay: the script (-) and the keys of --stdin-keys cannot both come from standard "
       "input\n"},
      {"a folder that is not there",
       {"-C", "LIST/none", "--trace", "trace", "script"},
       false,
       2,
       "wizard-replay: LIST/none: cannot work there: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir start, lists;
    lists.Write("desktop", list);
    if (!c.script_on_stdin) {
      start.Write("script", script);
    }
    auto with_list = [&](std::string text) {
      if (const size_t at = text.find("LIST"); at != std::string::npos) {
        text.replace(at, 4, lists.Path().string());
      }
      return text;
    };
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
      args.push_back(with_list(arg));
    }
    const ReplayResult result = RunReplay(start.Path(), args, c.script_on_stdin ? script : "");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, with_list(c.err));
    if (c.status == 0) {
      EXPECT_EQ(lists.Read("desktop"), list + "200,160,\"shortcut\",\"\",\"EDIT\",0\r\n");
      EXPECT_TRUE(std::filesystem::is_regular_file(start / "shots" / "final.png"));
      EXPECT_EQ(LastLine(start.Read("trace")).substr(LastLine(start.Read("trace")).find(' ')),
                " end normal\n");
    } else {
      // Refused before anything was opened or made.
      EXPECT_EQ(lists.Read("desktop"), list);
      EXPECT_FALSE(std::filesystem::exists(start / "trace"));
    }
    // Nothing but the list in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(lists.Path()),
                            std::filesystem::directory_iterator()),
              1);
  }
}

TEST(ReplayTool, TracesShowsHidesAndKeysAtTheirClockTimes) {
  struct Case {
    const char* name;
    const char* script;
    const char* trace;
  };
  const Case cases[] = {
      {"no steps", "", "0 show 0\n16 end script\n"},
      {"comments and blank lines are not steps", "# nothing\n\n\r\n", "0 show 0\n16 end script\n"},
      // Keys fall due at 16 and 32; the page polls keys at even times.
      {"one-byte and extended keys", "key Up\nbyte 200\n",
       "0 show 0\n16 key 0 72\n32 key 200\n48 end script\n"},
      // The press at 32 is seen by the status request at 33; the field's test at 34 opens the
      // entry, which polls keys every millisecond until Enter at 64.
      {"an entry on the first page", "click 120 185\nkey Enter\n",
       "0 show 0\n34 hide -1\n64 key 13\n64 show 0\n80 end script\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TracedRun run = Replay(c.script);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.trace, c.trace);
  }
}

TEST(ReplayTool, TracesTheFullFieldToneAndItsWaitOnTheClock) {
  // "Next >" pressed at 32 (its test at 35) and released at 48: the name page shows the pointer at
  // 49. The field is pressed at 80 (its test at 81); the keys fall due every 16 ms from 112. The
  // tenth fills the field and sounds the tone at 256; the eleventh, at 272, waits until that
  // tone ends 27.46 ms later, at 284, before sounding its own. Enter falls due at 288, and the 18
  // steps end at 304.
  const std::string script = "click 350 295\nclick 120 155\ntype abcdefghijk\nkey Enter\n";
  std::string expected = "0 show 0\n35 hide -1\n49 show 0\n81 hide -1\n";
  for (int i = 0; i < 10; ++i) {
    expected += std::to_string(112 + 16 * i) + " key " + std::to_string('a' + i) + "\n";
  }
  expected += "256 tone 2000 0.5\n272 key 107\n284 tone 2000 0.5\n288 key 13\n288 show 0\n";
  expected += "304 end script\n";
  const TracedRun run = Replay(script);
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.trace, expected);
}

TEST(ReplayTool, TakesKeysFromStandardInputOnlyWhenAsked) {
  struct Case {
    const char* name;
    bool stdin_keys;
    std::string input;
    const char* trace;
  };
  const Case cases[] = {
      // One byte a key poll (the page polls at even times); the script's Enter, due at 16, is
      // not among them.
      {"keys from standard input", true, "abcdefghij",
       "0 show 0\n2 key 97\n4 key 98\n6 key 99\n8 key 100\n10 key 101\n12 key 102\n"
       "14 key 103\n16 key 104\n18 key 105\n20 key 106\n22 end normal\n"},
      {"an extended-looking byte is one key", true, std::string("\0H", 2),
       "0 show 0\n2 key 0\n4 key 72\n6 end normal\n"},
      {"standard input ignored without the option", false, "\x1b",
       "0 show 0\n16 key 13\n32 end script\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args;
    if (c.stdin_keys) {
      args.push_back("--stdin-keys");
    }
    const TracedRun run = Replay("key Enter\n", args, c.input);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.trace, c.trace);
  }
}

TEST(ReplayTool, SavesEachShotAndTheFinalScreenInThePalettesColours) {
  const TempDir dir;
  const TempDir files;
  const auto script = files.Write("script", "shot first-page.png\nclick 350 295\n");
  const auto shots = files / "shots";  // made by the tool
  const ReplayResult result = RunReplay(
      dir.Path(), {"--shots", shots.string(), "--trace", (files / "trace").string(), script});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(files.Read("trace"),
            "0 show 0\n16 shot first-page.png\n51 hide -1\n65 show 0\n80 end script\n");

  struct Pixel {
    int x, y;
    uint32_t rgb;
  };
  struct Shot {
    const char* name;
    std::vector<Pixel> pixels;
  };
  // The pages' window is (100,100)-(450,320): its face light grey, a white highlight at (101,101),
  // dark grey at (449,101), black at (450,100), the title bar blue from (103,103). (200,158) lies
  // on the first page's face, below "Command Line:" and above the field, and inside the name
  // page's field box (111,151)-(205,161), which is white.
  const Shot expected[] = {
      {"first-page.png",
       {{0, 0, 0x000000},
        {100, 100, 0xAAAAAA},
        {101, 101, 0xFFFFFF},
        {449, 101, 0x555555},
        {450, 100, 0x000000},
        {103, 103, 0x0000AA},
        {300, 250, 0xAAAAAA},
        {200, 158, 0xAAAAAA},
        {639, 479, 0x000000}}},
      {"final.png",
       {{0, 0, 0x000000}, {101, 101, 0xFFFFFF}, {103, 103, 0x0000AA}, {200, 158, 0xFFFFFF}}},
  };
  for (const Shot& shot : expected) {
    SCOPED_TRACE(shot.name);
    PngPicture picture;
    std::string error;
    ASSERT_TRUE(ReadPng((shots / shot.name).string(), picture, error)) << error;
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    EXPECT_EQ(picture.bit_depth, 8);
    for (const Pixel& pixel : shot.pixels) {
      EXPECT_EQ(picture.At(pixel.x, pixel.y), pixel.rgb)
          << "(" << pixel.x << ", " << pixel.y << ")";
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The folder for the pictures is made with its parents, as mkdir -p makes it; a shot's name is
// trimmed of the blanks around it, and a comment after it is not part of it.
TEST(ReplayTool, MakesTheShotFolderWithItsParentsAndTrimsShotNames) {
  const TempDir dir;
  const TempDir files;
  const auto script = files.Write("script", "shot  first.png \t\nshot second.png # page 1\n");
  const auto shots = files / "a" / "b" / "shots";
  const ReplayResult result = RunReplay(dir.Path(), {"--shots", shots.string(), script.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  for (const char* name : {"first.png", "second.png", "final.png"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(shots / name)) << name;
  }
}

TEST(ReplayTool, AShotThatCannotBeSavedEndsTheRunWithStatus2) {
  struct Case {
    const char* name;
    std::string script;
    const char* stderr_has;
  };
  const Case cases[] = {
      {"a name too long for the file system", "shot " + std::string(300, 'x') + "\nwait 100\n",
       "File name too long"},
      {"a name that is a folder", "shot taken\nwait 100\n", "taken: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const TempDir files;
    std::filesystem::create_directories(files / "shots" / "taken");
    const auto script = files.Write("script", c.script);
    const ReplayResult result =
        RunReplay(dir.Path(), {"--shots", (files / "shots").string(), "--trace",
                               (files / "trace").string(), script.string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("wizard-replay: cannot save the shot "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(c.stderr_has), std::string::npos) << result.err;
    // The run ends at the shot, not after the wait.
    EXPECT_EQ(LastLine(files.Read("trace")), "16 end script\n");
  }
}

// libpng is loaded when the first shot is taken: where it cannot be loaded (here a damaged copy
// found first), a run without shots still runs, and a shot fails as one that cannot be saved.
TEST(ReplayTool, ThePictureLibraryIsLoadedOnlyForAShot) {
  const TempDir dir;
  const TempDir files;
  const std::string library = "libpng" + std::to_string(PNG_LIBPNG_VER_DLLNUM) + ".so." +
                              std::to_string(PNG_LIBPNG_VER_SONUM);
  std::filesystem::create_directory(files / "libs");
  files.Write("libs/" + library, "not a library");
  const char* before = std::getenv("LD_LIBRARY_PATH");
  const std::string kept = before ? before : "";
  setenv("LD_LIBRARY_PATH", (files / "libs").c_str(), 1);
  const auto no_shot = files.Write("no-shot", "wait 2\n");
  const ReplayResult plain = RunReplay(dir.Path(), {no_shot.string()});
  const auto shot = files.Write("shot", "shot page.png\nwait 100\n");
  const ReplayResult with_shot =
      RunReplay(dir.Path(), {"--shots", (files / "shots").string(), shot.string()});
  if (before) {
    setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
  } else {
    unsetenv("LD_LIBRARY_PATH");
  }
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(with_shot.status, 2);
  EXPECT_NE(with_shot.err.find("wizard-replay: cannot save the shot "), std::string::npos)
      << with_shot.err;
  EXPECT_NE(with_shot.err.find(library), std::string::npos) << with_shot.err;
  EXPECT_FALSE(std::filesystem::exists(files / "shots" / "page.png"));
}

// A script used up while the program reads no key (here it tracks the held button on "Next >")
// ends 10 s of the virtual clock later, with what was left.
TEST(ReplayTool, AProgramStuckAfterTheScriptEndsWithStatus2AndWhatWasLeft) {
  struct Case {
    const char* name;
    const char* script;
    const char* left;
    uint64_t end_ms;  // 10 s after 16 * (slots + 1)
  };
  const Case cases[] = {
      {"a key unread, the left button held on \"Next >\"", "move 350 300\ndown\nkey a\n",
       "1 key not read, held: left button at 350 300", 10'064},
      {"keys typed while the button is held", "move 350 300\ndown\ntype abc\nrdown\n",
       "3 keys not read, held: left and right buttons at 350 300", 10'112},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Killed (status 137) if it ran for ever, as it did before.
    const TracedRun run = Replay(c.script, {}, "", ReplayLimits{0, 20'000});
    EXPECT_EQ(run.result.status, 2);
    EXPECT_EQ(run.result.err,
              std::string("wizard-replay: the script ended, and 10 s later the program still "
                          "could not end: ") +
                  c.left + "\n");
    const std::string end = std::to_string(c.end_ms);
    EXPECT_NE(run.trace.find(end + " stuck " + c.left + "\n" + end + " end script\n"),
              std::string::npos)
        << run.trace;
  }
}

// Every wait is one step with its count: 2,000,000 slots (over 9 hours of the virtual clock) from
// 240 bytes of script, in well under 160 MB of address space.
TEST(ReplayTool, LongWaitsRunToTheirEndInMemoryBoundedByTheScript) {
  if (AddressSanitizerBuild()) {
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
  }
  std::string script;
  for (int i = 0; i < 20; ++i) {
    script += "wait 100000\n";
  }
  ReplayLimits limits;
  limits.address_space_bytes = 160ull << 20;
  limits.kill_after_ms = 60'000;
  const TracedRun run = Replay(script, {}, "", limits);
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.trace, "0 show 0\n32000016 end script\n");
}

// The trace is written line by line: a run killed half-way leaves every line up to the kill. The
// shots keep the run busy (a wait would pass at once), one a slot from 32 ms on.
TEST(ReplayTool, AKilledRunLeavesItsTraceUpToTheKill) {
  std::string script = "key a\n";
  for (int i = 0; i < 20'000; ++i) {  // far more work than the 3 s before the kill
    script += "shot page.png\n";
  }
  const TempDir shots;
  const TracedRun run =
      Replay(script, {"--shots", shots.Path().string()}, "", ReplayLimits{0, 3000});
  EXPECT_EQ(run.result.status, 128 + SIGKILL);
  const std::string start = "0 show 0\n16 key 97\n";
  ASSERT_EQ(run.trace.substr(0, start.size()), start) << run.trace;
  std::string expected = start;
  for (uint64_t ms = 32; expected.size() < run.trace.size(); ms += 16) {
    expected += std::to_string(ms) + " shot page.png\n";
  }
  EXPECT_GT(run.trace.size(), start.size()) << "no shot was taken before the kill";
  EXPECT_EQ(run.trace, expected);
}

}  // namespace
