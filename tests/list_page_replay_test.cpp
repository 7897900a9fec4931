// wizard-replay --list-page: the search over HOME as given, the page's pixels in its shots, and a
// folder chosen from a row receiving the record at "Finish".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "page_look.h"
#include "platform/screen/palette.h"
#include "png_reader.h"
#include "replay_process.h"
#include "temp_dir.h"

namespace wizard_test {
namespace {

namespace fs = std::filesystem;

const std::string kRecord = "100,60,\"shortcut\",\"Editor\",\"EDIT.COM\",0\r\n";

// The first pixel where the shot differs from the expected screen, or "" when none does.
std::string FirstDifference(const fs::path& shot, const ExpectedScreen& expected) {
  PngPicture picture;
  std::string error;
  if (!ReadPng(shot.string(), picture, error)) {
    return error;
  }
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const platform::Rgb rgb = platform::kDefaultPalette[static_cast<size_t>(expected.At(x, y))];
      const uint32_t want = uint32_t{rgb.r} << 16 | uint32_t{rgb.g} << 8 | rgb.b;
      if (picture.At(x, y) != want) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "";
}

// A home with one DOSBox configuration that mounts two folders: one holds a list that reads, the
// other an empty list, which is not offered.
struct EmulatorHome {
  TempDir home;
  TempDir config;
  TempDir start;  // the current folder: no list in it
  TempDir files;  // scripts and shots
  fs::path games = home / "dos/GAMES";

  EmulatorHome() {
    fs::create_directories(home / ".dosbox");
    fs::create_directories(games);
    fs::create_directories(home / "other");
    home.Write(".dosbox/dosbox.conf", "[autoexec]\nmount c ~/dos\nmount d ~/other\n");
    home.Write("dos/GAMES/DESKTOP", kRecord);
    home.Write("other/desktop", "");
    // An empty list changed within the last second may be one that another program is saving,
    // and is read again until that second is over; this one has been empty for an hour.
    fs::last_write_time(home / "other/desktop",
                        fs::last_write_time(home / "other/desktop") - std::chrono::hours(1));
  }

  ReplayResult Replay(const std::string& script) {
    const fs::path script_file = files.Write("script", script);
    return RunProcess(
        "env", start.Path(),
        {"HOME=" + home.Path().string(), "XDG_CONFIG_HOME=" + config.Path().string(), WIZARD_REPLAY,
         "--list-page", "--shots", (files / "shots").string(), script_file.string()});
  }
};

TEST(ListPageReplay, OffersTheMountedListAndAppendsToTheOneChosen) {
  EmulatorHome e;
  const ReplayResult result = e.Replay(
      "shot page.png\nclick 200 203\nshot first.png\n"
      "click 200 185\ntype EDIT.EXE\nkey Enter\nclick 380 300\n"
      "click 150 155\ntype Editor\nkey Enter\nclick 380 300\nclick 380 300\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(
      FirstDifference(e.files / "shots/page.png",
                      ListPageScreen({wizard_test::LastCharacters(e.games.string(), 41)}, "")),
      "");
  EXPECT_EQ(FirstDifference(e.files / "shots/first.png", PageScreen(CommandLineLook())), "");
  EXPECT_EQ(e.home.Read("dos/GAMES/DESKTOP"),
            kRecord + "200,160,\"shortcut\",\"Editor\",\"EDIT.EXE\",0\r\n");
  EXPECT_EQ(e.home.Read("other/desktop"), "");
  EXPECT_TRUE(fs::is_empty(e.start.Path()));
  EXPECT_TRUE(fs::is_empty(e.config.Path()));  // the replay remembers nothing
}

// A typed folder without a list: its error on the page, which stays; "~" is the home.
TEST(ListPageReplay, ATypedFolderWithoutAListShowsTheErrorLine) {
  EmulatorHome e;
  const ReplayResult result = e.Replay("click 200 185\ntype ~/dos\nkey Enter\nclick 380 300\n");
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string words = (e.home / "dos/desktop").string() + ": File not found (error 53)";
  ExpectedScreen expected =
      ListPageScreen({LastCharacters(e.games.string(), 41)}, LastCharacters(words, 41));
  expected.Text("~/dos", 113, 183, kBlack);
  EXPECT_EQ(FirstDifference(e.files / "shots/final.png", expected), "");
}

}  // namespace
}  // namespace wizard_test
