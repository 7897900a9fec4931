// The desktop window driven as a person would: real X input through XTest (xdotool without
// --window), the screen read back from the X server and compared with the headless backend's
// picture after the same steps. Each test runs on its own Xvfb (see run_window_tests.sh).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "child_process.h"
#include "environment_guard.h"
#include "picture.h"
#include "platform/program_end.h"
#include "platform/sdl/pointer.h"
#include "replay_process.h"
#include "square_wave.h"
#include "temp_dir.h"
#include "test_displays.h"
#include "wizard/error_line.h"
#include "x_screen.h"

namespace fs = std::filesystem;

namespace {

using window_test::kList;
using window_test::kWaitSeconds;
using window_test::LargeDisplay;
using window_test::SmallDisplay;

// What the headless backend shows after the script: it runs the same steps in a folder of its
// own and saves the screen as it is when the script runs out (or the program ends).
RgbPicture HeadlessPicture(const std::string& script) {
  TempDir folder;
  folder.Write("script", script);
  const ReplayResult replay = RunReplay(folder.Path(), {"--shots", "shots", "script"});
  // A script that reaches "Finish" meets no list here, which the replay names on stderr.
  EXPECT_TRUE(replay.err.empty() || replay.status == platform::kFileNotFound) << replay.err;
  std::string error;
  RgbPicture picture = ReadRgbPng((folder / "shots" / "final.png").string(), error);
  EXPECT_TRUE(error.empty()) << error;
  return picture;
}

// How a window run starts, when not in the list's folder with the tone written to a file.
struct StartOptions {
  std::vector<std::string> args;           // after the program's name
  std::optional<fs::path> start_in;        // the working folder, when not the list's
  bool own_sound = false;                  // the machine's own sound setup, whatever it is
  std::map<std::string, std::string> env;  // set on top of the test's environment
  // A program that starts the wizard (strace and its options, say); its window is then found by
  // its title, which only the wizard's window has on a display of the test's own.
  std::vector<std::string> wrapper;
};

// One run of the wizard in its window. Every step is sent as real X input and kept as a line of
// a headless script, so that the window can be compared with the headless picture of the moment.
// The run's output goes to stdout, stderr and tone.raw in `folder`.
class WindowRun {
 public:
  WindowRun(const std::string& display, const fs::path& folder, const StartOptions& start = {})
      : display_(display), x_(display) {
    EXPECT_TRUE(x_.Connected()) << "no X display " << display;
    ChildOptions options;
    options.folder = start.start_in.value_or(folder).string();
    options.env = start.env;
    options.env["DISPLAY"] = display;
    if (start.own_sound) {
      options.unset_env = {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"};
    } else {
      options.env["SDL_AUDIODRIVER"] = "disk";
      options.env["SDL_DISKAUDIOFILE"] = (folder / "tone.raw").string();
    }
    options.stdout_path = (folder / "stdout").string();
    options.stderr_path = (folder / "stderr").string();
    std::vector<std::string> argv = start.wrapper;
    argv.push_back(WIZARD_APP);
    argv.insert(argv.end(), start.args.begin(), start.args.end());
    wizard_ = std::make_unique<ChildProcess>(argv, options);
    const std::optional<Window> window =
        start.wrapper.empty()
            ? x_.FindShownWindow(wizard_->Pid(), SecondsFromNow(kWaitSeconds))
            : x_.FindShownWindowNamed("Shortcut Wizard", SecondsFromNow(kWaitSeconds));
    EXPECT_TRUE(window.has_value()) << "the wizard showed no window";
    window_ = window.value_or(None);
    place_ = x_.Place(window_);
    // Keys go to the window under the pointer when no window manager gives the focus.
    Xdotool({"mousemove", std::to_string(place_.x + place_.width / 2),
             std::to_string(place_.y + place_.height / 2)});
  }

  XScreen& X() { return x_; }
  ChildProcess& Wizard() { return *wizard_; }
  Window XWindow() const { return window_; }
  WindowPlace Place() { return place_ = x_.Place(window_); }
  const std::string& Script() const { return script_; }
  // A step sent some other way than the helpers below.
  void AddToScript(const std::string& lines) { script_ += lines; }

  // Where the picture sits in the window: the largest whole scale that fits, centred.
  int Scale() const { return std::max(1, std::min(place_.width / 640, place_.height / 480)); }
  int PictureX() const { return place_.x + (place_.width - 640 * Scale()) / 2; }
  int PictureY() const { return place_.y + (place_.height - 480 * Scale()) / 2; }

  // One xdotool run sends the move and the click in order.
  void MoveTo(int x, int y, bool click = false) {
    std::vector<std::string> arguments = {"mousemove",
                                          std::to_string(PictureX() + x * Scale() + Scale() / 2),
                                          std::to_string(PictureY() + y * Scale() + Scale() / 2)};
    if (click) {
      arguments.insert(arguments.end(), {"click", "1"});
    }
    Xdotool(arguments);
    script_ += (click ? "click " : "move ") + std::to_string(x) + " " + std::to_string(y) + "\n";
  }
  void Click(int x, int y) { MoveTo(x, y, true); }
  void Type(const std::string& text) {
    Xdotool({"type", "--delay", "10", "--", text});
    script_ += "type " + text + "\n";
  }
  void Key(const std::string& xdotool_key, const std::string& script_key) {
    Xdotool({"key", xdotool_key});
    if (!script_key.empty()) {
      script_ += "key " + script_key + "\n";
    }
  }

  // The window shows what the headless backend shows after the same steps, pixel for pixel, at
  // the window's scale, with black bars around.
  void ExpectScreen(const std::string& moment, const RgbPicture* expected_picture = nullptr) {
    SCOPED_TRACE(moment);
    const RgbPicture headless = expected_picture ? *expected_picture : HeadlessPicture(script_);
    ASSERT_EQ(headless.width, 640);
    std::string difference;
    const Deadline deadline = SecondsFromNow(kWaitSeconds);
    do {
      // A window manager may still be framing and moving the window: read its place afresh.
      Place();
      const RgbPicture expected = Scaled(headless, Scale());
      const WindowPlace picture_area{PictureX(), PictureY(), 640 * Scale(), 480 * Scale()};
      difference = FirstDifference(x_.Grab(picture_area), expected);
      if (difference.empty()) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(difference, "") << "the window does not show the headless picture";
    ExpectBlackBars();
  }

  std::optional<int> WaitForExit() { return wizard_->WaitForExit(SecondsFromNow(kWaitSeconds)); }

  // Resizes the window as a window manager would, and waits until the server has done it.
  void ResizeTo(int width, int height) {
    Xdotool({"windowsize", std::to_string(window_), std::to_string(width), std::to_string(height)});
    const Deadline deadline = SecondsFromNow(kWaitSeconds);
    while ((Place().width != width || place_.height != height) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  void Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    ChildOptions options;
    options.env["DISPLAY"] = display_;
    EXPECT_EQ(RunTool(arguments, options), 0) << "xdotool " << arguments[1];
  }

 private:
  void ExpectBlackBars() {
    const RgbPicture window = x_.Grab(place_);
    for (int y = 0; y < window.height; y += 7) {
      for (int x = 0; x < window.width; x += 7) {
        const bool in_picture =
            x + place_.x >= PictureX() && x + place_.x < PictureX() + 640 * Scale() &&
            y + place_.y >= PictureY() && y + place_.y < PictureY() + 480 * Scale();
        if (!in_picture) {
          ASSERT_EQ(window.At(x, y), 0u) << "bar pixel (" << x << ", " << y << ") is not black";
        }
      }
    }
  }

  std::string display_;
  XScreen x_;
  std::unique_ptr<ChildProcess> wizard_;
  Window window_ = None;
  WindowPlace place_;
  std::string script_;
};

// Screen positions of the pages' controls.
constexpr int kFieldX = 150, kCommandFieldY = 185, kNameFieldY = 155, kIconFieldY = 185;
constexpr int kForwardX = 380, kCancelX = 250, kButtonY = 298;

class WindowTest : public testing::Test {
 protected:
  std::string Read(const std::string& name) { return folder_.Read(name); }
  // The wizard ends with the status; its output is shown when it does not.
  void ExpectExit(WindowRun& run, int status) {
    EXPECT_EQ(run.WaitForExit(), status)
        << "stdout: " << Read("stdout") << "\nstderr: " << Read("stderr");
  }
  void WriteList(const std::string& bytes) { folder_.Write("desktop", bytes); }

  TempDir folder_;
};

TEST_F(WindowTest, OpensAtOneTimesOnASmallScreenShowingTheHeadlessFirstPage) {
  WriteList(kList);
  WindowRun run(SmallDisplay(), folder_.Path());
  const WindowPlace place = run.Place();
  EXPECT_EQ(place.width, 640);
  EXPECT_EQ(place.height, 480);
  run.ExpectScreen("the first page");
  run.Click(kCancelX, kButtonY);
  ExpectExit(run, 0);
}

TEST_F(WindowTest, AWholeRunAppendsTheRecordAndSoundsTheFullFieldTone) {
  WriteList(kList);
  WindowRun run(SmallDisplay(), folder_.Path());
  run.ExpectScreen("the first page");
  run.Click(kFieldX, kCommandFieldY);
  run.ExpectScreen("editing the command line");
  run.Type("C:\\TOOLS\\EDIT.COM /x");
  run.Key("Return", "enter");
  run.ExpectScreen("the command line entered");
  run.Click(kForwardX, kButtonY);
  run.ExpectScreen("the name page");
  run.Click(kFieldX, kNameFieldY);
  run.ExpectScreen("editing the name");
  run.Type("Editor 1.0");  // ten characters fill the field: one tone
  run.Key("Return", "enter");
  run.ExpectScreen("the name entered");
  run.Click(kForwardX, kButtonY);
  run.ExpectScreen("the icon page");
  run.Click(kFieldX, kIconFieldY);
  run.ExpectScreen("editing the icon path");
  run.Type("C:\\TOOLS\\EDIT.ICO");
  run.Key("Return", "enter");
  run.ExpectScreen("the icon path entered");
  run.Click(kForwardX, kButtonY);

  ExpectExit(run, 0);
  EXPECT_EQ(
      Read("desktop"),
      kList + "200,160,\"C:\\TOOLS\\EDIT.ICO\",\"Editor 1.0\",\"C:\\TOOLS\\EDIT.COM /x\",0\r\n");

  const std::string tone = Read("tone.raw");
  std::vector<int16_t> samples(tone.size() / 2);
  std::memcpy(samples.data(), tone.data(), samples.size() * 2);
  const SquareWave wave = MeasureSquareWave(samples, 48000);
  ASSERT_TRUE(wave.found) << "no tone was played";
  EXPECT_NEAR(wave.duration_ms, 27.5, 0.5);
  EXPECT_NEAR(wave.frequency_hz, 2000, 40);
}

TEST_F(WindowTest, StartedElsewhereWithDashCItAppendsToThatFoldersList) {
  WriteList(kList);
  const TempDir elsewhere;
  StartOptions start;
  start.args = {"-C", folder_.Path().string()};
  start.start_in = elsewhere.Path();
  WindowRun run(SmallDisplay(), folder_.Path(), start);
  run.Click(kForwardX, kButtonY);
  run.Click(kForwardX, kButtonY);
  run.ExpectScreen("the icon page");
  run.Click(kForwardX, kButtonY);  // "Finish"
  ExpectExit(run, 0);
  EXPECT_EQ(Read("desktop"), kList + "200,160,\"shortcut\",\"\",\"\",0\r\n");
  EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
}

// The list's name has no case: each spelling is the list, found in the folder the window starts
// in or in the remembered folder when it starts where there is none, and appended to under its
// own name.
TEST_F(WindowTest, EachSpellingOfTheListIsFoundHereOrInTheRememberedFolder) {
  const PrivateHome home;
  // The X server starts afresh when its last client goes, refusing connections for a moment: one
  // stays for the whole test.
  const XScreen stay(SmallDisplay());
  for (const bool remembered : {false, true}) {
    for (const char* spelling : {"desktop", "DESKTOP", "Desktop"}) {
      SCOPED_TRACE(std::string(spelling) + (remembered ? ", remembered" : ", here"));
      const TempDir lists;
      lists.Write(spelling, kList);
      fs::remove_all(home.Folder() / ".config");
      StartOptions start;
      if (remembered) {
        home.Remember(lists.Path().string() + "\n");
        start.start_in = home.Folder().Path();
      }
      WindowRun run(SmallDisplay(), lists.Path(), start);
      run.Click(kForwardX, kButtonY);
      run.Click(kForwardX, kButtonY);
      run.Click(kForwardX, kButtonY);  // "Finish"
      EXPECT_EQ(run.WaitForExit(), 0) << lists.Read("stderr");
      EXPECT_EQ(lists.Read(spelling), kList + "200,160,\"shortcut\",\"\",\"\",0\r\n");
      for (const fs::directory_entry& entry : fs::directory_iterator(lists.Path())) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        EXPECT_TRUE(name != "desktop" || entry.path().filename() == spelling)
            << entry.path() << ": another spelling was made";
      }
    }
  }
}

// On a machine without a sound device the tone is skipped without a word; with one it sounds.
// Either way nothing of the sound library reaches stderr.
TEST_F(WindowTest, TheToneOnTheMachinesOwnSoundSetupWritesNothingToStderr) {
  WriteList(kList);
  StartOptions start;
  start.own_sound = true;
  WindowRun run(SmallDisplay(), folder_.Path(), start);
  run.Click(kForwardX, kButtonY);
  run.Click(kFieldX, kNameFieldY);
  run.Type("abcdefghijk");  // the tenth and eleventh characters sound the tone
  run.Key("Return", "enter");
  run.ExpectScreen("the name entered");
  run.Click(kCancelX, kButtonY);
  ExpectExit(run, 0);
  EXPECT_EQ(Read("stderr"), "");
}

// Ways to end the run without "Finish": each leaves the list as it was, says nothing and exits 0,
// or by the signal that ended it.
struct EndCase {
  const char* name;
  int page;  // 1-3: how far the run goes first, typing into each field on the way
  enum Ending { kCancel, kEscape, kCloseWindow, kTerminate, kInterrupt } ending;
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class EndWithoutWriting : public WindowTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EndWithoutWriting, LeavesTheListUnchanged) {
  const EndCase& c = GetParam();
  WriteList(kList);
  WindowRun run(SmallDisplay(), folder_.Path());
  const int field_y[] = {kCommandFieldY, kNameFieldY, kIconFieldY};
  for (int page = 1; page <= c.page; ++page) {
    run.Click(kFieldX, field_y[page - 1]);
    run.ExpectScreen("editing on page " + std::to_string(page));
    run.Type("abc");
    run.Key("Return", "enter");
    if (page < c.page) {
      run.Click(kForwardX, kButtonY);
    }
  }
  run.ExpectScreen("the page to end on");
  switch (c.ending) {
    case EndCase::kCancel:
      run.Click(kCancelX, kButtonY);
      break;
    case EndCase::kEscape:
      run.Key("Escape", "");
      break;
    case EndCase::kCloseWindow:
      run.X().SendDeleteWindow(run.XWindow());
      break;
    case EndCase::kTerminate:
      run.Wizard().Signal(SIGTERM);
      break;
    case EndCase::kInterrupt:
      run.Wizard().Signal(SIGINT);
      break;
  }
  // A signal ends the process by itself once the run is over, so that a shell sees it.
  const int status = c.ending == EndCase::kTerminate   ? 128 + SIGTERM
                     : c.ending == EndCase::kInterrupt ? 128 + SIGINT
                                                       : 0;
  ExpectExit(run, status);
  EXPECT_EQ(Read("desktop"), kList);
  EXPECT_EQ(Read("stdout"), "");
  EXPECT_EQ(Read("stderr"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndWithoutWriting,
    testing::Values(EndCase{"CancelOnTheFirstPage", 1, EndCase::kCancel},
                    EndCase{"CancelOnTheIconPage", 3, EndCase::kCancel},
                    EndCase{"EscapeOnTheFirstPage", 1, EndCase::kEscape},
                    EndCase{"ClosingTheWindowOnTheFirstPage", 1, EndCase::kCloseWindow},
                    EndCase{"ClosingTheWindowOnTheNamePage", 2, EndCase::kCloseWindow},
                    EndCase{"TerminateOnTheIconPage", 3, EndCase::kTerminate},
                    EndCase{"InterruptOnTheFirstPage", 1, EndCase::kInterrupt}),
    [](const testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

// Puts the text on the display's clipboard, as another program's copy would; xclip serves one
// paste, then ends.
void CopyToClipboard(const std::string& display, const std::string& text) {
  ChildOptions options;
  options.env["DISPLAY"] = display;
  options.input = text;
  EXPECT_EQ(RunTool({"xclip", "-selection", "clipboard", "-loops", "1"}, options), 0);
}

// Ctrl+V and Shift+Insert in a field type the clipboard's first line as keys: the field shows
// what typing it shows, keeps its length, and sounds the full-field tone once for a paste too
// long for it. Outside a field a paste does nothing.
TEST_F(WindowTest, APasteTypesTheClipboardsFirstLineIntoTheField) {
  WriteList(kList);
  WindowRun run(SmallDisplay(), folder_.Path());
  run.Click(kFieldX, kCommandFieldY);
  run.ExpectScreen("editing the command line");
  CopyToClipboard(SmallDisplay(), "C:\\TOOLS\\EDIT.COM /x\r\nnot this line");
  run.Key("ctrl+v", "");
  run.AddToScript("type C:\\TOOLS\\EDIT.COM /x\n");
  run.ExpectScreen("the command line pasted");
  run.Key("Return", "enter");
  run.Click(kForwardX, kButtonY);

  run.Click(kFieldX, kNameFieldY);
  run.ExpectScreen("editing the name");
  // Sixty characters into the ten of the name field: the first ten, and one tone.
  CopyToClipboard(SmallDisplay(), "Editor 1.0" + std::string(50, 'x'));
  run.Key("shift+Insert", "");
  run.AddToScript("type Editor 1.0\n");
  run.ExpectScreen("the name pasted");
  run.Key("Return", "enter");
  run.Click(kForwardX, kButtonY);

  run.ExpectScreen("the icon page");
  CopyToClipboard(SmallDisplay(), "NOT.ICO");
  run.Key("ctrl+v", "");
  run.ExpectScreen("the icon page after a paste outside the field");
  run.Click(kFieldX, kIconFieldY);
  run.Type("I");
  run.Key("Return", "enter");
  run.ExpectScreen("the icon path typed");
  run.Click(kForwardX, kButtonY);

  ExpectExit(run, 0);
  EXPECT_EQ(Read("desktop"),
            kList + "200,160,\"I\",\"Editor 1.0\",\"C:\\TOOLS\\EDIT.COM /x\",0\r\n");
  const std::string tone = Read("tone.raw");
  std::vector<int16_t> samples(tone.size() / 2);
  std::memcpy(samples.data(), tone.data(), samples.size() * 2);
  const SquareWave wave = MeasureSquareWave(samples, 48000);
  ASSERT_TRUE(wave.found) << "no tone was played";
  EXPECT_NEAR(wave.duration_ms, 27.5, 0.5) << "more than one tone";
}

// The entry field reads no mouse, and a click made during the entry is not played back after it:
// "Cancel" clicked while typing, the pointer moved away, Enter: the wizard stays on the page.
TEST_F(WindowTest, ACancelClickedDuringAnEntryIsNotPlayedBackAfterIt) {
  WriteList(kList);
  WindowRun run(SmallDisplay(), folder_.Path());
  run.Click(kFieldX, kCommandFieldY);
  run.ExpectScreen("editing");
  run.Type("abc");
  run.Click(kCancelX, kButtonY);
  run.MoveTo(500, 400);
  run.Key("Return", "enter");
  run.ExpectScreen("the command line entered, still on the first page");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(run.Wizard().Running()) << "the click on \"Cancel\" was played back";
  run.Key("Escape", "");
  ExpectExit(run, 0);
  EXPECT_EQ(Read("desktop"), kList);
  EXPECT_EQ(Read("stdout"), "");
}

// A key held down repeats (the X server's autorepeat starts after 660 ms, 25 a second): the
// field fills with the one character, as many times as the server repeated it.
TEST_F(WindowTest, AHeldKeyRepeats) {
  WriteList(kList);
  WindowRun run(SmallDisplay(), folder_.Path());
  run.Click(kFieldX, kCommandFieldY);
  run.ExpectScreen("editing");
  run.Xdotool({"keydown", "x"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  run.Xdotool({"keyup", "x"});
  // Once the window has settled, it must show the headless picture of "x" typed some n times.
  RgbPicture window = run.X().Grab(run.Place());
  const Deadline deadline = SecondsFromNow(kWaitSeconds);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RgbPicture again = run.X().Grab(run.Place());
    if (FirstDifference(again, window).empty() || std::chrono::steady_clock::now() > deadline) {
      break;
    }
    window = std::move(again);
  }
  int shown_count = -1;
  for (int count = 0; count <= 40 && shown_count < 0; ++count) {
    const std::string typed = "type " + std::string(count, 'x') + "\n";
    if (FirstDifference(window, HeadlessPicture(run.Script() + typed)).empty()) {
      shown_count = count;
    }
  }
  EXPECT_GE(shown_count, 3) << "the held key did not repeat";
}

// The release of a button held when the window loses the focus may go elsewhere; the window
// takes the button as released, so nothing stays stuck.
TEST_F(WindowTest, LosingTheFocusReleasesAHeldButton) {
  WriteList(kList);
  WindowRun run(SmallDisplay(), folder_.Path());
  run.MoveTo(kForwardX, kButtonY);
  run.Xdotool({"mousedown", "1"});
  run.AddToScript("down\n");
  run.ExpectScreen("\"Next >\" held down");
  run.X().FocusAWindowOfItsOwn();
  run.AddToScript("up\n");
  run.ExpectScreen("the name page, with the button still down on the X server");
  run.Xdotool({"mouseup", "1"});
  run.Click(kCancelX, kButtonY);
  ExpectExit(run, 0);
}

// The list is checked before the first page and again at "Finish": one removed while the pages
// are open ends the run there, with the report over the screen.
TEST_F(WindowTest, AListRemovedWhileThePagesAreOpenShowsTheReportOverTheScreenAndWaitsForAKey) {
  WriteList(kList);
  WindowRun run(SmallDisplay(), folder_.Path());
  fs::remove(folder_.Path() / "desktop");
  run.Click(kForwardX, kButtonY);
  run.Click(kForwardX, kButtonY);
  run.ExpectScreen("the icon page");
  run.Click(kForwardX, kButtonY);  // "Finish"

  const std::string report = platform::ErrorReport(platform::kFileNotFound);
  const std::string shown = report + "\r\nHit any key to return to system";
  RgbPicture expected = HeadlessPicture(run.Script());
  DrawConsoleText(expected, shown);
  run.ExpectScreen("the report over the icon page", &expected);
  EXPECT_TRUE(run.Wizard().Running()) << "the report did not wait for a key";

  // Keys that arrive during the report's short pause are dropped; keep pressing until one counts.
  std::optional<int> status;
  for (int press = 0; press < 50 && !status; ++press) {
    run.Key("space", "");
    status =
        run.Wizard().WaitForExit(std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
  }
  EXPECT_EQ(status, platform::kFileNotFound);
  // The report stays in the window; stderr names the list in one line.
  EXPECT_EQ(Read("stdout"), "");
  EXPECT_EQ(
      Read("stderr"),
      wizard::ListErrorLine("shortcut-wizard", (fs::canonical(folder_.Path()) / "desktop").string(),
                            platform::kFileNotFound) +
          "\n");
  EXPECT_FALSE(fs::exists(folder_.Path() / "desktop")) << "the list was created";
}

// "Finish" checks the list again: one emptied while the pages are open ends the run there (62);
// so does one another program keeps locked (70), after a line that says the wizard waits for it.
// Each ends with the report in the window and its line on stderr.
TEST_F(WindowTest, AtFinishAnEmptyOrLockedListEndsTheRunWithItsLineOnStderr) {
  struct Case {
    const char* name;
    const char* list;
    bool locked;
    int status;
  };
  const Case cases[] = {
      {"an empty list", "", false, platform::kInputPastEndOfFile},
      {"a list locked by another program", kList.c_str(), true, platform::kPermissionDenied},
  };
  // The X server starts afresh when its last client goes, refusing connections for a moment: one
  // stays for the whole test.
  const XScreen stay(SmallDisplay());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list passes the look before the first page, and changes while the pages are open.
    WriteList(kList);
    const std::string path = (fs::canonical(folder_.Path()) / "desktop").string();
    WindowRun run(SmallDisplay(), folder_.Path());
    WriteList(c.list);
    const int lock = c.locked ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (c.locked) {
      ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    }
    run.Click(kForwardX, kButtonY);
    run.Click(kForwardX, kButtonY);
    run.ExpectScreen("the icon page");
    run.Click(kForwardX, kButtonY);  // "Finish"
    // Keep pressing until a key answers the report, which comes after the lock's 10 s.
    std::optional<int> status;
    const Deadline deadline = SecondsFromNow(25);
    while (!status && std::chrono::steady_clock::now() < deadline) {
      run.Key("space", "");
      status = run.Wizard().WaitForExit(MillisecondsFromNow(200));
    }
    if (lock >= 0) {
      ::close(lock);
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Read("stdout"), "");
    const std::string waiting =
        c.locked ? wizard::LockWaitLine("shortcut-wizard", path) + "\n" : "";
    EXPECT_EQ(Read("stderr"),
              waiting + wizard::ListErrorLine("shortcut-wizard", path, c.status) + "\n");
    EXPECT_EQ(Read("desktop"), c.list);
  }
}

TEST_F(WindowTest, OpensAtTwiceTheScaleOnALargeScreenAndClicksLandOnTheScaledControls) {
  WriteList(kList);
  WindowRun run(LargeDisplay(), folder_.Path());
  const WindowPlace place = run.Place();
  EXPECT_EQ(place.width, 1280);
  EXPECT_EQ(place.height, 960);
  run.ExpectScreen("the first page at 2x");
  run.Click(kFieldX, kCommandFieldY);
  run.ExpectScreen("editing at 2x");
  run.Type("x");
  run.Key("Return", "enter");
  run.Click(kCancelX, kButtonY);
  ExpectExit(run, 0);
}

TEST_F(WindowTest, AResizedWindowKeepsAWholeScaleCentredBetweenBlackBars) {
  WriteList(kList);
  WindowRun run(LargeDisplay(), folder_.Path());
  struct Size {
    int width, height, scale;
  };
  for (const Size size : {Size{900, 700, 1}, Size{1500, 1000, 2}, Size{640, 480, 1}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    run.ResizeTo(size.width, size.height);
    ASSERT_EQ(run.Place().width, size.width);
    ASSERT_EQ(run.Place().height, size.height);
    EXPECT_EQ(run.Scale(), size.scale);
    run.ExpectScreen("after the resize");
  }
  // Without a window manager nothing holds the window to its minimum size: a smaller window
  // shows the picture's top left, and the whole picture comes back with the size.
  run.ResizeTo(400, 300);
  ASSERT_EQ(run.Place().width, 400);
  const RgbPicture expected = Cropped(HeadlessPicture(run.Script()), 400, 300);
  std::string difference;
  const Deadline deadline = SecondsFromNow(kWaitSeconds);
  do {
    difference = FirstDifference(run.X().Grab(run.Place()), expected);
  } while (!difference.empty() && std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(difference, "") << "the window smaller than the picture";
  run.ResizeTo(640, 480);
  run.ExpectScreen("the minimum size again");
  EXPECT_TRUE(run.Wizard().Running());

  // The pointer maps through the new scale and bars: the click lands on the field.
  run.ResizeTo(1500, 1000);
  run.Click(kFieldX, kCommandFieldY);
  run.ExpectScreen("editing in the resized window");
}

// Full screen needs a window manager: SDL asks it through _NET_WM_STATE. evilwm is a small one.
TEST_F(WindowTest, AltEnterTogglesFullScreenAndBackAndNeverReachesTheProgram) {
  WriteList(kList);
  ChildOptions wm_options;
  wm_options.env["DISPLAY"] = SmallDisplay();
  // Its default font comes from a font package that nothing else needs; "fixed" is the server's.
  ChildProcess window_manager({"evilwm", "-fn", "fixed"}, wm_options);
  {
    XScreen x(SmallDisplay());
    const Deadline deadline = SecondsFromNow(kWaitSeconds);
    while (!x.WindowManagerRunning() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(x.WindowManagerRunning()) << "evilwm did not start";
  }
  WindowRun run(SmallDisplay(), folder_.Path());
  run.ExpectScreen("the first page");
  const WindowPlace windowed = run.Place();
  ASSERT_EQ(windowed.width, 640);
  run.Click(kFieldX, kCommandFieldY);
  run.ExpectScreen("editing");
  run.Type("ab");

  run.Key("alt+Return", "");  // would end the entry if it reached the field
  const Deadline deadline = SecondsFromNow(kWaitSeconds);
  while (run.Place().width != 1024 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const WindowPlace full = run.Place();
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.width, 1024);
  EXPECT_EQ(full.height, 768);
  run.Type("c");
  run.ExpectScreen("still editing, full screen with bars");
  run.Key("Return", "enter");
  run.Click(kFieldX, kCommandFieldY);  // the pointer maps through the bars of the full screen
  run.ExpectScreen("editing again, full screen");
  run.Type("d");
  run.Key("Return", "enter");

  run.Key("alt+Return", "");
  const Deadline back_deadline = SecondsFromNow(kWaitSeconds);
  while (run.Place().width != windowed.width && std::chrono::steady_clock::now() < back_deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const WindowPlace restored = run.Place();
  EXPECT_EQ(restored.x, windowed.x);
  EXPECT_EQ(restored.y, windowed.y);
  EXPECT_EQ(restored.width, windowed.width);
  EXPECT_EQ(restored.height, windowed.height);
  run.ExpectScreen("windowed again");
  run.Click(kCancelX, kButtonY);
  ExpectExit(run, 0);
}

TEST_F(WindowTest, ThePointerIsTheDriverArrowAtTheScreenScaleAndHidesWhileEditing) {
  WriteList(kList);
  for (const std::string& display : {SmallDisplay(), LargeDisplay()}) {
    SCOPED_TRACE(display);
    WindowRun run(display, folder_.Path());
    run.ExpectScreen("the first page");
    run.MoveTo(300, 400);
    const std::vector<uint32_t> arrow = platform::sdl::ArrowImage(run.Scale());
    PointerShape cursor;
    const Deadline deadline = SecondsFromNow(kWaitSeconds);
    while ((cursor = run.X().Cursor()).argb != arrow &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(cursor.width, 16 * run.Scale());
    EXPECT_EQ(cursor.hot_x, 0);
    EXPECT_EQ(cursor.hot_y, 0);
    for (size_t i = 0; i < std::min(cursor.argb.size(), arrow.size()); ++i) {
      ASSERT_EQ(cursor.argb[i], arrow[i])
          << "cursor pixel (" << i % cursor.width << ", " << i / cursor.width << ")";
    }
    EXPECT_EQ(cursor.argb.size(), arrow.size());

    run.Click(kFieldX, kCommandFieldY);
    run.ExpectScreen("editing");
    // SDL hides the pointer by giving the window an invisible cursor.
    const auto invisible = [](const PointerShape& shape) {
      return std::all_of(shape.argb.begin(), shape.argb.end(),
                         [](uint32_t pixel) { return (pixel >> 24) == 0; });
    };
    bool hidden = false;
    const Deadline hide_deadline = SecondsFromNow(kWaitSeconds);
    while (!(hidden = invisible(run.X().Cursor())) &&
           std::chrono::steady_clock::now() < hide_deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(hidden) << "the pointer shows while the field is edited";
    run.Key("Escape", "");
    run.Key("Return", "");
    run.Key("Escape", "");
    ExpectExit(run, 0);
  }
}

// The message names what the search for a display went by and points to the headless tool.
// What wizard-replay --list-page shows after the script, with HOME and XDG_CONFIG_HOME as given.
RgbPicture HeadlessListPagePicture(const fs::path& home, const fs::path& config,
                                   const std::string& script) {
  TempDir folder;
  folder.Write("script", script);
  const ReplayResult replay =
      RunProcess("env", folder.Path(),
                 {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + config.string(), WIZARD_REPLAY,
                  "--list-page", "--shots", (folder / "shots").string(), "script"});
  EXPECT_EQ(replay.status, 0) << replay.err;
  std::string error;
  RgbPicture picture = ReadRgbPng((folder / "shots" / "final.png").string(), error);
  EXPECT_TRUE(error.empty()) << error;
  return picture;
}

// A first start in a home with no list in it and nothing remembered, where an emulator mounts a
// folder holding DESKTOP: the list page offers it; a folder without a list, typed, keeps the page
// with its error; the row chooses the folder, which is remembered, and the record goes into
// DESKTOP. The next start from the home goes straight to page 1.
TEST_F(WindowTest, AFirstStartChoosesTheMountedListAndTheNextStartGoesToPageOne) {
  // The X server starts afresh when its last client goes, refusing connections for a moment: one
  // stays for the whole test, across the two starts.
  const XScreen stay(SmallDisplay());
  const TempDir home;
  const TempDir config;
  fs::create_directories(home / ".dosbox");
  fs::create_directories(home / "dos/SHELL");
  home.Write(".dosbox/dosbox.conf", "[autoexec]\nmount c ~/dos\n");
  home.Write("dos/SHELL/DESKTOP", kList);
  StartOptions start;
  start.start_in = home.Path();
  start.env = {{"HOME", home.Path().string()}, {"XDG_CONFIG_HOME", config.Path().string()}};
  {
    WindowRun run(SmallDisplay(), folder_.Path(), start);
    RgbPicture expected = HeadlessListPagePicture(home.Path(), config.Path(), "");
    run.ExpectScreen("the list page offering the mounted folder", &expected);
    run.Click(kFieldX, kCommandFieldY);
    run.Type("~/dos");
    run.Key("Return", "enter");
    run.Click(kForwardX, kButtonY);
    expected = HeadlessListPagePicture(home.Path(), config.Path(), run.Script());
    run.ExpectScreen("the error line for a folder without a list", &expected);
    run.Click(200, 203);  // the first row
    expected = HeadlessListPagePicture(home.Path(), config.Path(), run.Script());
    run.ExpectScreen("page 1 after the row", &expected);
    run.Click(kForwardX, kButtonY);
    run.Click(kForwardX, kButtonY);
    run.Click(kForwardX, kButtonY);  // "Finish"
    ExpectExit(run, 0);
  }
  EXPECT_EQ(home.Read("dos/SHELL/DESKTOP"), kList + "200,160,\"shortcut\",\"\",\"\",0\r\n");
  EXPECT_EQ(config.Read("shortcut-wizard/list-folder"), (home / "dos/SHELL").string() + "\n");

  WindowRun again(SmallDisplay(), folder_.Path(), start);
  again.ExpectScreen("page 1 at once");
  again.Click(kCancelX, kButtonY);
  ExpectExit(again, 0);
}

TEST(WindowWithoutDisplay, TheModeSwitchFailsWithIllegalFunctionCall) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    const char* names;  // how the message names the two variables
  };
  const Case cases[] = {
      {"neither set", {}, "DISPLAY is not set, WAYLAND_DISPLAY is not set"},
      {"an X display that is not there",
       {{"DISPLAY", ":9999"}},
       "DISPLAY=\":9999\", WAYLAND_DISPLAY is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    folder.Write("desktop", kList);
    ChildOptions options;
    options.folder = folder.Path().string();
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.env = c.env;
    options.stdout_path = (folder.Path() / "stdout").string();
    options.stderr_path = (folder.Path() / "stderr").string();
    ChildProcess wizard({WIZARD_APP}, options);
    EXPECT_EQ(wizard.WaitForExit(SecondsFromNow(kWaitSeconds)), platform::kIllegalFunctionCall);
    // The host's line on stderr says it all: no report, no line naming the list.
    EXPECT_EQ(folder.Read("stdout"), "");
    const std::string err = folder.Read("stderr");
    EXPECT_EQ(err.rfind("shortcut-wizard: no display: " + std::string(c.names), 0), 0u) << err;
    EXPECT_NE(err.find("wizard-replay runs the wizard"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// A signal put by strace at a call of "Finish". At its lock (the run's second: the look at the
// list before the first page takes the first), before anything is written, Ctrl+C
// and SIGTERM keep the record out and end the program by the signal. At the flush of the end
// mark's first byte (the run's second flush), which commits the record, every signal that would
// end the program leaves the record in and the status 0, and stderr says that it came after the
// record was written: a script that retries on any other status never adds the record twice.
TEST_F(WindowTest, ASignalDuringFinishEndsTheProgramOnlyBeforeTheRecordIsIn) {
  struct Case {
    const char* call;  // strace's name of the call, and which of them
    int signal;
    bool record_in;
  };
  const Case cases[] = {
      {"flock:when=2", SIGINT, false}, {"flock:when=2", SIGTERM, false},
      {"fsync:when=2", SIGINT, true},  {"fsync:when=2", SIGTERM, true},
      {"fsync:when=2", SIGHUP, true},  {"fsync:when=2", SIGQUIT, true},
  };
  const std::string record = "200,160,\"shortcut\",\"\",\"\",0\r\n";
  // The X server starts afresh when its last client goes, refusing connections for a moment: one
  // stays for the whole test.
  const XScreen stay(SmallDisplay());
  for (const Case& c : cases) {
    const std::string signal = std::string("SIG") + sigabbrev_np(c.signal);
    SCOPED_TRACE(signal + " at " + c.call);
    WriteList(kList);
    StartOptions start;
    // The leak check at the exit of a sanitized build cannot work in a traced process.
    start.wrapper = {"env",
                     "ASAN_OPTIONS=detect_leaks=0",
                     "strace",
                     "-o",
                     "/dev/null",
                     "-e",
                     std::string("inject=") + c.call + ":signal=" + signal};
    WindowRun run(SmallDisplay(), folder_.Path(), start);
    // Each step waits for the page before it: the traced program is slow to take its input.
    run.ExpectScreen("the first page");
    run.Click(kForwardX, kButtonY);
    run.ExpectScreen("the name page");
    run.Click(kForwardX, kButtonY);
    run.ExpectScreen("the icon page");
    run.Click(kForwardX, kButtonY);  // "Finish"
    ExpectExit(run, c.record_in ? 0 : 128 + c.signal);
    EXPECT_EQ(Read("desktop"), c.record_in ? kList + record : kList);
    const bool said =
        Read("stderr").find(signal + " came after the record was written to ") != std::string::npos;
    EXPECT_EQ(said, c.record_in) << Read("stderr");
  }
}

}  // namespace
