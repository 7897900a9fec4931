// The two programs' command lines, run as their own processes in temporary folders: help,
// version, bad options, -C, "shortcut-wizard add" with good texts, refused texts and lists it
// cannot finish on, and the program without the module that holds its window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "command_cases.h"
#include "platform/program_end.h"
#include "replay_process.h"
#include "temp_dir.h"
#include "wizard/error_line.h"

namespace {

namespace fs = std::filesystem;

const std::string kList = "100,60,\"C:\\OLD\\OLD.ICO\",\"Old\",\"C:\\OLD\\OLD.EXE\",0\r\n";

class CommandLine : public testing::Test {
 protected:
  // Nothing here may open a window: one that did would fail with status 5 rather than wait.
  void SetUp() override {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
  }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The program and its arguments as a shell line, to say which case failed.
std::string CommandLineOf(const std::string& program, const std::vector<std::string>& args) {
  std::string line = program;
  for (const std::string& arg : args) {
    line += " " + arg;
  }
  return line;
}

// The stderr line for an error on the list in `folder`, with its line break.
std::string ListLine(const TempDir& folder, int error,
                     const std::string& program = "shortcut-wizard add") {
  return wizard::ListErrorLine(program, (fs::canonical(folder.Path()) / "desktop").string(),
                               error) +
         "\n";
}

TEST_F(CommandLine, HelpVersionAndBadOptions) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> out;  // each found in standard output
    std::vector<std::string> err;  // each found in standard error
  };
  const Case cases[] = {
      {WIZARD_APP,
       {"--help"},
       0,
       {"Usage: shortcut-wizard", "-C,--directory DIR", "\"desktop\"", "Exit status: 0",
        "53 no list",
        "70 the list locked by another program for 10 s or on a read-only\nfile system",
        "75 no permission to read and write the list or not a regular file", "130 after Ctrl+C",
        "143 after SIGTERM", "Escape", "Alt+Enter", "add", "shortcut-wizard add --once -C",
        "shortcut-wizard add --dry-run", "shortcut-wizard check -C"},
       {}},
      {WIZARD_APP,
       {"add", "--help"},
       0,
       {"Usage: shortcut-wizard add", "--command TEXT", "--name TEXT", "--icon TEXT", "at most 100",
        "10 for the name", "\"shortcut\"", "Exit status: 0", "--once", "--dry-run",
        "shortcut-wizard add --once -C", "shortcut-wizard add --dry-run --command",
        "so the status is add's", "61 or 57 when --dry-run's record could not be"},
       {}},
      {WIZARD_APP,
       {"check", "--help"},
       0,
       {"Usage: shortcut-wizard check", "shared lock", "PATH:LINE:COLUMN",
        "shortcut-wizard check -C /srv/desk", "Exit status: 0",
        "so the status answers whether\na Finish would work here", "61 or 57 when the\nanswer"},
       {}},
      {WIZARD_APP, {"check", "--once"}, 2, {}, {"--once"}},
      {WIZARD_APP, {"--version"}, 0, {"shortcut-wizard " WIZARD_VERSION "\n"}, {}},
      {WIZARD_APP, {"--frobnicate"}, 2, {}, {"--frobnicate"}},
      {WIZARD_APP, {"extra"}, 2, {}, {"extra"}},
      // A mistyped command: the program, then the first argument it did not expect.
      {WIZARD_APP,
       {"ad", "--command", "A", "--name", "N"},
       2,
       {},
       {"shortcut-wizard: unexpected argument \"ad\"; see shortcut-wizard --help\n"}},
      {WIZARD_APP,
       {"add", "--command", "A", "--name", "N", "x", "y"},
       2,
       {},
       {"shortcut-wizard add: unexpected argument \"x\""}},
      {WIZARD_APP, {"add", "--name", "X"}, 2, {}, {"--command"}},
      {WIZARD_APP, {"-C"}, 2, {}, {"-C"}},
      {WIZARD_APP, {"-C", "no-such-folder"}, 2, {}, {"no-such-folder: cannot work there"}},
      {WIZARD_REPLAY,
       {"--help"},
       0,
       {"Usage: wizard-replay", "SCRIPT", "\"desktop\"", "Exit status: 0", "53 no list",
        "70 the\nlist locked by another program for 10 s or on a read-only file system",
        "75 no permission to\nread and write the list or not a regular file", "Escape"},
       {}},
      {WIZARD_REPLAY, {"--version"}, 0, {"wizard-replay " WIZARD_VERSION "\n"}, {}},
      {WIZARD_REPLAY, {"--frobnicate", "script"}, 2, {}, {"--frobnicate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CommandLineOf(c.program, c.args));
    const TempDir folder;
    const ReplayResult result = RunProcess(c.program, folder.Path(), c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    for (const std::string& part : c.out) {
      EXPECT_TRUE(Contains(result.out, part)) << "no \"" << part << "\" in:\n" << result.out;
    }
    for (const std::string& part : c.err) {
      EXPECT_TRUE(Contains(result.err, part)) << "no \"" << part << "\" in:\n" << result.err;
    }
    // A success says nothing on stderr; a failure says why there and nothing else on stdout.
    EXPECT_EQ(c.status == 0 ? result.err : result.out, "");
    EXPECT_TRUE(fs::is_empty(folder.Path()));
  }
}

// A mistake on the command line is one line on stderr in the program's words, which begins with
// the command as it was given and names each option as it was written; status 2, nothing written.
TEST_F(CommandLine, MistakesOnTheCommandLineAreOneLineInTheProgramsWords) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string err;  // exactly
  };
  const std::string add_help = "; see shortcut-wizard add --help\n";
  const Case cases[] = {
      {WIZARD_APP,
       {"add", "--command", "A", "--name", "N", "--name", "M"},
       "shortcut-wizard add: --name: given twice\n"},
      {WIZARD_APP,
       {"add", "--command", "A", "--command=B", "--command", "C", "--name", "N"},
       "shortcut-wizard add: --command: given 3 times\n"},
      {WIZARD_APP,
       {"-C", "a", "--directory", "b", "check"},
       "shortcut-wizard check: --directory: given twice\n"},
      // The option without its value, named as written.
      {WIZARD_APP, {"-C"}, "shortcut-wizard: -C: no DIR follows it; see shortcut-wizard --help\n"},
      {WIZARD_APP,
       {"check", "--directory"},
       "shortcut-wizard check: --directory: no DIR follows it; see shortcut-wizard check --help\n"},
      {WIZARD_APP,
       {"add", "--command", "A", "--name"},
       "shortcut-wizard add: --name: no TEXT follows it" + add_help},
      {WIZARD_APP,
       {"add", "--name", "N"},
       "shortcut-wizard add: --command TEXT is required" + add_help},
      // An argument it did not know is named before what it then missed.
      {WIZARD_APP,
       {"add", "-n", "Y", "--command", "X"},
       "shortcut-wizard add: unexpected argument \"-n\"" + add_help},
      {WIZARD_APP,
       {"add", "--command", "X", "--nmae", "Y"},
       "shortcut-wizard add: unexpected argument \"--nmae\"" + add_help},
      {WIZARD_APP,
       {"check", "--once"},
       "shortcut-wizard check: unexpected argument \"--once\"; see shortcut-wizard check --help\n"},
      // The other commands, through the same parser.
      {WIZARD_APP,
       {"remove", "--command", "A", "--name", "N", "--name", "M"},
       "shortcut-wizard remove: --name: given twice\n"},
      {WIZARD_APP,
       {"list", "--jsn"},
       "shortcut-wizard list: unexpected argument \"--jsn\"; see shortcut-wizard list --help\n"},
      {WIZARD_REPLAY, {}, "wizard-replay: SCRIPT is required; see wizard-replay --help\n"},
      {WIZARD_REPLAY,
       {"script", "--shots"},
       "wizard-replay: --shots: no DIR follows it; see wizard-replay --help\n"},
      {WIZARD_REPLAY,
       {"--trace", "a", "--trace", "b", "script"},
       "wizard-replay: --trace: given twice\n"},
      {WIZARD_REPLAY,
       {"-x", "script"},
       "wizard-replay: unexpected argument \"-x\"; see wizard-replay --help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CommandLineOf(c.program, c.args));
    const TempDir folder;
    folder.Write("desktop", kList);
    const ReplayResult result = RunProcess(c.program, folder.Path(), c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(folder.Read("desktop"), kList);
  }
}

// One error reads the same in every mode of "add": the same first words whether the record is
// appended, looked for first, or only shown.
TEST_F(CommandLine, OneErrorBeginsAlikeInEveryModeOfAdd) {
  const std::vector<std::vector<std::string>> modes = {
      {}, {"--once"}, {"--dry-run"}, {"--once", "--dry-run"}};
  for (const std::vector<std::string>& mode : modes) {
    std::vector<std::string> args = {"add", "--command", "EDIT", "--name", "Edit"};
    args.insert(args.end(), mode.begin(), mode.end());
    SCOPED_TRACE(testing::PrintToString(args));
    const TempDir folder;  // no list
    const ReplayResult result = RunProcess(WIZARD_APP, folder.Path(), args);
    EXPECT_EQ(result.status, platform::kFileNotFound);
    EXPECT_EQ(result.err, ListLine(folder, platform::kFileNotFound, "shortcut-wizard add"));
    EXPECT_EQ(result.out, "");
  }
}

// The pages fed the same texts one byte at a time, in a copy of the list: what "add" must match.
std::string ListAfterThePages(const std::string& command_line, const std::string& name,
                              const std::string& icon_path) {
  const TempDir folder;
  folder.Write("desktop", kList);
  std::string script;
  const int field_y[] = {185, 155, 185};
  const std::string* texts[] = {&command_line, &name, &icon_path};
  for (int page = 0; page < 3; ++page) {
    script += "click 150 " + std::to_string(field_y[page]) + "\n";
    for (const char c : *texts[page]) {
      script += "byte " + std::to_string(static_cast<unsigned char>(c)) + "\n";
    }
    script += "key Enter\nclick 380 298\n";  // "Next >", then "Finish"
  }
  const TempDir files;
  const ReplayResult replay = RunReplay(folder.Path(), {files.Write("script", script).string()});
  EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
  return folder.Read("desktop");
}

TEST_F(CommandLine, AddAppendsTheRecordThePagesWould) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;  // --command, --name and, when there is a third, --icon
    const char* record;
  };
  const Case cases[] = {
      {"all three",
       {"C:\\TOOLS\\EDIT.COM /x", "Editor 1.0", "C:\\TOOLS\\EDIT.ICO"},
       "200,160,\"C:\\TOOLS\\EDIT.ICO\",\"Editor 1.0\",\"C:\\TOOLS\\EDIT.COM /x\",0\r\n"},
      {"no icon gives the default",
       {"EDIT", "Edit"},
       "200,160,\"shortcut\",\"Edit\",\"EDIT\",0\r\n"},
      {"an empty icon gives the default",
       {"EDIT", "Edit", ""},
       "200,160,\"shortcut\",\"Edit\",\"EDIT\",0\r\n"},
      {"an icon of blanks stays", {"EDIT", "Edit", "  "}, "200,160,\"  \",\"Edit\",\"EDIT\",0\r\n"},
      {"empty texts", {"", ""}, "200,160,\"shortcut\",\"\",\"\",0\r\n"},
      {"codes 30 and 31, a comma",
       {"a,b", "\x1e\x1f"},
       "200,160,\"shortcut\",\"\x1e\x1f\",\"a,b\",0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir folder;
    folder.Write("desktop", kList);
    std::vector<std::string> args = {"add", "--command", c.texts[0], "--name", c.texts[1]};
    if (c.texts.size() > 2) {
      args.insert(args.end(), {"--icon", c.texts[2]});
    }
    const ReplayResult result = RunProcess(WIZARD_APP, folder.Path(), args);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(folder.Read("desktop"), kList + c.record);
    EXPECT_EQ(folder.Read("desktop"),
              ListAfterThePages(c.texts[0], c.texts[1], c.texts.size() > 2 ? c.texts[2] : ""));
  }

  SCOPED_TRACE("the longest texts the fields take");
  const TempDir folder;
  folder.Write("desktop", kList);
  const std::string command(100, 'c'), name(10, 'n'), icon(100, 'i');
  const ReplayResult result = RunProcess(
      WIZARD_APP, folder.Path(), {"add", "--command", command, "--name", name, "--icon", icon});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(folder.Read("desktop"),
            kList + "200,160,\"" + icon + "\",\"" + name + "\",\"" + command + "\",0\r\n");
}

TEST_F(CommandLine, AddRefusesWhatTheFieldsWouldNotTakeAndWritesNothing) {
  struct Case {
    const char* name;
    std::string command, shortcut_name, icon;
    const char* option;  // named by the message, with the rule
    const char* rule;
  };
  const Case cases[] = {
      {"a command line too long", std::string(101, 'c'), "N", "I",
       "--command: ", "the command line is 101 characters long; the field takes at most 100"},
      {"a name too long", "C", std::string(11, 'n'), "I",
       "--name: ", "the name is 11 characters long; the field takes at most 10"},
      {"an icon path too long", "C", "N", std::string(101, 'i'),
       "--icon: ", "the icon path is 101 characters long; the field takes at most 100"},
      {"a double quote", "C", "a\"b", "I", "--name: ", "character 2 of the name is a double quote"},
      {"an accented letter in UTF-8", "caf\xc3\xa9", "N", "I",
       "--command: ", "character 4 of the command line (byte 0xC3)"},
      {"a tab", "C", "N", "a\tb", "--icon: ", "character 2 of the icon path (byte 0x09)"},
      {"code 29", "C", "\x1d", "I", "--name: ", "character 1 of the name (byte 0x1D)"},
      {"code 127", "C", "N", "\x7f", "--icon: ", "character 1 of the icon path (byte 0x7F)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir folder;
    folder.Write("desktop", kList);
    const ReplayResult result =
        RunProcess(WIZARD_APP, folder.Path(),
                   {"add", "--command", c.command, "--name", c.shortcut_name, "--icon", c.icon});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("shortcut-wizard add: " + std::string(c.option) + c.rule, 0), 0u)
        << result.err;
    EXPECT_TRUE(Contains(result.err, "Nothing was written.")) << result.err;
    EXPECT_EQ(folder.Read("desktop"), kList);
  }
}

// -C before and after "add", on a folder with a list and on one without; a list another wizard
// holds locked. Each run starts in an empty folder of its own, which stays empty.
TEST_F(CommandLine, AddWorksOnTheListOfTheFolderGivenAndEndsWithTheErrorsOfFinish) {
  struct Case {
    const char* name;
    bool list;
    bool locked;
    bool dash_c_first;
    int status;
  };
  const Case cases[] = {
      {"-C before add, a list", true, false, true, 0},
      {"-C after add, a list", true, false, false, 0},
      {"-C on a folder without a list", false, false, false, platform::kFileNotFound},
      {"a list locked by another wizard", true, true, true, platform::kPermissionDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir start, lists;
    if (c.list) {
      lists.Write("desktop", kList);
    }
    int lock = -1;
    if (c.locked) {
      lock = ::open((lists / "desktop").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    }
    const std::vector<std::string> dash_c = {"-C", lists.Path().string()};
    std::vector<std::string> args = {"add", "--command", "EDIT", "--name", "Edit"};
    args.insert(c.dash_c_first ? args.begin() : args.end(), dash_c.begin(), dash_c.end());
    const ReplayResult result = RunProcess(WIZARD_APP, start.Path(), args);
    if (lock >= 0) {
      ::close(lock);
    }
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_EQ(result.out, "");
    if (c.status == 0) {
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(lists.Read("desktop"), kList + "200,160,\"shortcut\",\"Edit\",\"EDIT\",0\r\n");
    } else {
      // One line on stderr that names the list, and no list made or changed.
      EXPECT_TRUE(Contains(result.err, ListLine(lists, c.status))) << result.err;
      EXPECT_EQ(fs::exists(lists / "desktop"), c.list);
      if (c.list) {
        EXPECT_EQ(lists.Read("desktop"), kList);
      }
    }
    EXPECT_TRUE(fs::is_empty(start.Path()));
  }
}

// The new commands' words, as a person or a script reads them: the program and the list's full
// path first, errors and notes on stderr, stdout only for what was asked for.
TEST_F(CommandLine, OnceDryRunAndCheckSayWhatTheyFound) {
  const std::string edit = "200,160,\"shortcut\",\"Edit\",\"EDIT\",0";
  RunCommandCases(
      WIZARD_APP,
      {
          {"--once appends a record not there",
           kList,
           {"add", "--once", "--command", "EDIT", "--name", "Edit"},
           0,
           "",
           "",
           kList + edit + "\r\n"},
          {"--once finds it there",
           kList + edit + "\r\n",
           {"add", "--once", "--command", "EDIT", "--name", "Edit"},
           0,
           "",
           "shortcut-wizard add: PATH: line 2 already holds this shortcut; nothing was written\n",
           ""},
          {"--once on a list that ends inside a record",
           kList + "5,6,\"abc",
           {"add", "--once", "--command", "EDIT", "--name", "Edit"},
           platform::kInputPastEndOfFile,
           "",
           "shortcut-wizard add: PATH: Input past end of file (error 62): the list is empty or "
           "ends "
           "inside a record\n",
           ""},
          {"--dry-run prints the record",
           kList,
           {"add", "--dry-run", "--command", "EDIT", "--name", "Edit"},
           0,
           edit + "\n",
           "",
           ""},
          {"--dry-run --once prints nothing when it is there",
           kList + edit + "\r\n",
           {"add", "--dry-run", "--once", "--command", "EDIT", "--name", "Edit"},
           0,
           "",
           "shortcut-wizard add: PATH: line 2 already holds this shortcut; nothing was written\n",
           ""},
          {"check on a list that reads",
           kList + edit + "\r\n",
           {"check"},
           0,
           "PATH: 2 records; the last begins with 200; the next would begin 300,260\n",
           "",
           ""},
          {"check on a list that breaks",
           kList + "7,8,\"a\",\"b\",\"c\",-99999\r\n",
           {"check"},
           platform::kOverflow,
           "",
           "PATH:2:17: Overflow (error 6)\n"
           "  reading record 2, its last integer (item 6 of 6); line 2, column 17, byte 67 of the "
           "list\n"
           "  2 | 7,8,\"a\",\"b\",\"c\",-99999\\r\\n\n"
           "    |                 ^\n",
           ""},
      });
}

// Every run-time error on the list is one line on stderr that names it, from "add" and from the
// replay: "add" writes nothing on stdout, the replay its report there as before. All runs go at
// once, so that the two that wait out the lock wait together.
TEST_F(CommandLine, AnErrorOnTheListIsOneLineOnStderrFromAddAndFromTheReplay) {
  struct Case {
    const char* name;
    int status;
    enum List { kNone, kEmpty, kFolder, kLocked } list;
  };
  const Case cases[] = {
      {"no list", platform::kFileNotFound, Case::kNone},
      {"an empty list", platform::kInputPastEndOfFile, Case::kEmpty},
      {"a folder named desktop", platform::kPathFileAccessError, Case::kFolder},
      {"a list locked by another program", platform::kPermissionDenied, Case::kLocked},
  };
  const TempDir scripts;
  // "Next >", "Next >", "Finish".
  const std::string finish =
      scripts.Write("finish", "click 380 298\nclick 380 298\nclick 380 298\n");
  struct Run {
    const Case* c;
    bool replay;
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<ChildProcess> process;
  };
  std::vector<Run> runs;
  std::vector<int> locks;
  for (const Case& c : cases) {
    for (const bool replay : {false, true}) {
      auto folder = std::make_unique<TempDir>();
      if (c.list == Case::kEmpty) {
        folder->Write("desktop", "");
      } else if (c.list == Case::kFolder) {
        fs::create_directory(*folder / "desktop");
      } else if (c.list == Case::kLocked) {
        folder->Write("desktop", kList);
        locks.push_back(::open((*folder / "desktop").c_str(), O_RDONLY | O_CLOEXEC));
        EXPECT_EQ(::flock(locks.back(), LOCK_EX), 0);
      }
      ChildOptions options;
      options.folder = folder->Path().string();
      options.stdout_path = (scripts / (std::to_string(runs.size()) + ".out")).string();
      options.stderr_path = (scripts / (std::to_string(runs.size()) + ".err")).string();
      const std::vector<std::string> argv =
          replay ? std::vector<std::string>{WIZARD_REPLAY, finish}
                 : std::vector<std::string>{WIZARD_APP, "add", "--command", "C", "--name", "N"};
      auto process = std::make_unique<ChildProcess>(argv, options);
      runs.push_back({&c, replay, std::move(folder), std::move(process)});
    }
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    const Run& run = runs[i];
    SCOPED_TRACE(std::string(run.c->name) + (run.replay ? ", the replay" : ", add"));
    EXPECT_EQ(run.process->WaitForExit(SecondsFromNow(30)), run.c->status);
    const std::string out = scripts.Read(std::to_string(i) + ".out");
    const std::string err = scripts.Read(std::to_string(i) + ".err");
    EXPECT_EQ(out, run.replay ? platform::ErrorReport(run.c->status) : "");
    const std::string line =
        ListLine(*run.folder, run.c->status, run.replay ? "wizard-replay" : "shortcut-wizard add");
    // The wait for the lock has a line of its own before.
    const std::string waiting =
        run.c->list == Case::kLocked
            ? wizard::LockWaitLine(run.replay ? "wizard-replay" : "shortcut-wizard add",
                                   (fs::canonical(run.folder->Path()) / "desktop").string()) +
                  "\n"
            : "";
    EXPECT_EQ(err, waiting + line);
  }
  for (const int lock : locks) {
    ::close(lock);
  }
}

// A wait for the lock says so on stderr after a second and goes on; the record goes in once the
// other program lets go.
TEST_F(CommandLine, AWaitForTheLockIsSaidOnStderrAndEndsWhenTheLockIsLetGo) {
  const TempDir folder, output;
  folder.Write("desktop", kList);
  const int lock = ::open((folder / "desktop").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  ChildOptions options;
  options.folder = folder.Path().string();
  options.stdout_path = (output / "out").string();
  options.stderr_path = (output / "err").string();
  ChildProcess add({WIZARD_APP, "add", "--command", "C", "--name", "N"}, options);
  const std::string waiting =
      wizard::LockWaitLine("shortcut-wizard add",
                           (fs::canonical(folder.Path()) / "desktop").string()) +
      "\n";
  const Deadline deadline = SecondsFromNow(9);
  while (output.Read("err").empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(output.Read("err"), waiting);
  EXPECT_TRUE(add.Running()) << "it did not wait on after saying so";
  ::close(lock);
  EXPECT_EQ(add.WaitForExit(SecondsFromNow(10)), 0);
  EXPECT_EQ(output.Read("err"), waiting);
  EXPECT_EQ(output.Read("out"), "");
  EXPECT_EQ(folder.Read("desktop"), kList + "200,160,\"shortcut\",\"N\",\"C\",0\r\n");
}

// The program copied to a folder of its own, with its window's module beside it, a broken one or
// none: the commands that need no window work whatever the module; the window, with a display
// named that is not there, says why it cannot open in one line and ends with 5. With a good module
// that line is the display's, which shows that the program found the module beside itself.
TEST_F(CommandLine, WithoutItsWindowModuleTheCommandsWorkAndTheWindowEndsWith5) {
  const std::string module_name = fs::path(WIZARD_WINDOW_MODULE).filename().string();
  const std::string module = TempDir::ReadBytes(WIZARD_WINDOW_MODULE);
  // The module as on a machine without SDL2: the library it needs renamed to one nowhere found.
  std::string without_sdl = module;
  const std::string sdl = "libSDL2-2.0.so.0";
  size_t renamed = 0;
  for (size_t at = without_sdl.find(sdl); at != std::string::npos;
       at = without_sdl.find(sdl, at), ++renamed) {
    without_sdl.replace(at, sdl.size(), "libSDL2-2.0.so.9");
  }
  ASSERT_GT(renamed, 0u) << "the module names no " << sdl;
  struct Case {
    const char* name;
    std::optional<std::string> module;  // the bytes of the module beside the program, if any
    std::string line_start;             // BIN stands for the copy's folder
    std::string names;                  // found further on in the line
  };
  const std::string cannot = "shortcut-wizard: cannot open the window: ";
  const Case cases[] = {
      {"the module beside it", module, "shortcut-wizard: no display: ", "DISPLAY=\":9999\""},
      {"no module", std::nullopt, cannot, "/" + module_name + ": No such file or directory"},
      {"a module that is no library", std::string("not a library\n"),
       cannot + "BIN/" + module_name + ": ", ""},
      {"SDL2 missing", without_sdl, cannot, "libSDL2-2.0.so.9: cannot open shared object file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir bin, folder;
    const std::string program = (bin / "shortcut-wizard").string();
    fs::copy_file(WIZARD_APP, program);
    if (c.module) {
      bin.Write(module_name, *c.module);
    }
    folder.Write("desktop", kList);

    ::setenv("DISPLAY", ":9999", 1);
    const ReplayResult window = RunProcess(program, folder.Path(), {});
    ::unsetenv("DISPLAY");
    EXPECT_EQ(window.status, platform::kIllegalFunctionCall) << window.err;
    EXPECT_EQ(window.out, "");
    std::string line_start = c.line_start;
    if (const size_t at = line_start.find("BIN"); at != std::string::npos) {
      line_start.replace(at, 3, fs::canonical(bin.Path()).string());
    }
    EXPECT_EQ(window.err.rfind(line_start, 0), 0u) << window.err;
    EXPECT_NE(window.err.find(c.names, line_start.size()), std::string::npos) << window.err;
    EXPECT_EQ(std::count(window.err.begin(), window.err.end(), '\n'), 1) << window.err;
    EXPECT_EQ(folder.Read("desktop"), kList);

    const ReplayResult version = RunProcess(program, folder.Path(), {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "shortcut-wizard " WIZARD_VERSION "\n");
    const ReplayResult add =
        RunProcess(program, folder.Path(), {"add", "--command", "EDIT", "--name", "Edit"});
    EXPECT_EQ(add.status, 0) << add.err;
    const std::string added = kList + "200,160,\"shortcut\",\"Edit\",\"EDIT\",0\r\n";
    EXPECT_EQ(folder.Read("desktop"), added);
    const ReplayResult check = RunProcess(program, folder.Path(), {"check"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, (fs::canonical(folder.Path()) / "desktop").string() +
                             ": 2 records; the last begins with 200; the next would begin "
                             "300,260\n");
  }
}

}  // namespace
