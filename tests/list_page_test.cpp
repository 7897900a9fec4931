// The list page: what it draws, pixel for pixel from its table of places, and how it chooses a
// folder from a row or the field. The choosing itself is a stand-in here that records each
// folder it is given; the replay tool's tests use the real check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "page_look.h"
#include "temp_dir.h"
#include "wizard/list_page.h"
#include "wizard/startup.h"
#include "wizard_run.h"

namespace wizard_test {
namespace {

namespace fs = std::filesystem;
using wizard::ListFolderVerdict;
using wizard::ListPageOffer;

// A chooser that passes the folders in `passing` and refuses every other with its own words.
struct RecordingChooser {
  std::vector<std::string> passing;
  std::vector<std::string> given;

  ListFolderVerdict operator()(const std::string& folder) {
    given.push_back(folder);
    for (const std::string& pass : passing) {
      if (pass == folder) {
        return {};
      }
    }
    return {53, folder + ": File not found (error 53)"};
  }
};

RunResult RunListPage(const fs::path& folder, const std::string& script, const ListPageOffer& offer,
                      RecordingChooser& chooser) {
  return RunScriptBody(folder, script, [&](platform::Machine& machine) {
    wizard::ListPageSequence(machine, offer, [&](const std::string& f) { return chooser(f); });
  });
}

const std::string kLongFolder = "/" + std::string(50, 'a') + "/NW";  // 54 characters

struct LookCase {
  const char* name;
  ListPageOffer offer;
  std::vector<std::string> rows_shown;
  std::string error_shown;
};

TEST(ListPage, DrawsItsPlacesAsLaidOut) {
  const LookCase cases[] = {
      {"none found", {}, {}, ""},
      {"rows cut to their last characters, characters without a pattern as '?', five at most",
       {{"/dos/\xC3\xA9", kLongFolder, "/c\x01", "/d", "/e", "/sixth"}, ""},
       {"/dos/?", kLongFolder.substr(54 - 41), "/c?", "/d", "/e"},
       ""},
      {"the remembered folder's error from the start",
       {{"/dos"}, "/dos/DESKTOP:3:5: Overflow (error 6)"},
       {"/dos"},
       "/dos/DESKTOP:3:5: Overflow (error 6)"},
      {"a long error keeps its end",
       {{}, "/home/ann/a/very/long/folder/of/games/DESKTOP: Input past end of file (error 62)"},
       {},
       "ESKTOP: Input past end of file (error 62)"},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    RecordingChooser chooser;
    const RunResult run = RunListPage(folder.Path(), "wait 2\n", c.offer, chooser);
    EXPECT_EQ(run.End(), "end script");
    EXPECT_TRUE(run.pointer_visible);
    EXPECT_TRUE(
        pixel_expect::ScreenMatches(run.screen, ListPageScreen(c.rows_shown, c.error_shown)));
    EXPECT_TRUE(chooser.given.empty());
  }
}

// Pixels worked out one by one from the patterns: 'N' and 'W' have 0xC6 as their first row
// (pattern bits 7, 6, 2 and 1 on x + 1, x + 2, x + 6 and x + 7), '?' has 0x78 (x + 2 to x + 5),
// 'D' has 0xF8 (x + 1 to x + 5).
TEST(ListPage, StatedPixelsOfRowsAndErrorLine) {
  using pixel_expect::PixelFact;
  struct Case {
    const char* name;
    ListPageOffer offer;
    std::vector<PixelFact> pixels;
  };
  const Case cases[] = {
      {"'N' of the none-found row at (110, 200), black",
       {},
       {{110, 200, kLightGrey},
        {111, 200, kBlack},
        {112, 200, kBlack},
        {113, 200, kLightGrey},
        {116, 200, kBlack},
        {117, 200, kBlack}}},
      {"'?' in cell 5 of row 0; 'N' and 'W' in the last two cells of row 1, nothing past cell 40",
       {{"/dos/\xC3\xA9", kLongFolder, "/c", "/d", "/e", "/sixth"}, ""},
       {{151, 200, kLightGrey},
        {152, 200, kBlue},
        {155, 200, kBlue},
        {156, 200, kLightGrey},
        {423, 210, kBlue},
        {431, 210, kBlue},
        {432, 210, kBlue},
        {436, 210, kBlue},
        {437, 210, kBlue},
        {438, 210, kLightGrey},
        // the sixth folder's row at y 250 is not drawn
        {111, 250, kLightGrey},
        {112, 250, kLightGrey}}},
      {"'D' in cell 5 of the error line at (110, 160), red",
       {{}, "/dos/DESKTOP:3:5: Overflow (error 6)"},
       {{150, 160, kLightGrey}, {151, 160, kRed}, {155, 160, kRed}, {156, 160, kLightGrey}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    RecordingChooser chooser;
    const RunResult run = RunListPage(folder.Path(), "wait 2\n", c.offer, chooser);
    EXPECT_TRUE(pixel_expect::PixelsAre(run.screen, platform::Surface(), c.pixels));
  }
}

// A click on a row chooses its folder; page 1 follows there, and "Finish" appends to its list.
TEST(ListPage, ARowChoosesItsFolderAndPageOneFollowsThere) {
  TempDir home;
  fs::create_directories(home / "one");
  fs::create_directories(home / "two");
  home.Write("two/desktop", "100,100,\"shortcut\",\"A\",\"A.EXE\",0\r\n");
  const std::string one = (home / "one").string(), two = (home / "two").string();
  RecordingChooser chooser{{two}, {}};
  // Row 1 spans y 209 to 218.
  const std::string to_page_one = "click 200 213\nwait 2\n";
  RunResult run = RunListPage(home / "one", to_page_one, {{one, two}, ""}, chooser);
  EXPECT_EQ(chooser.given, std::vector<std::string>{two});
  EXPECT_TRUE(pixel_expect::ScreenMatches(run.screen, PageScreen(CommandLineLook())));

  chooser.given.clear();
  run = RunListPage(home / "one",
                    to_page_one +
                        "click 200 185\ntype EDIT.EXE\nkey Enter\nclick 380 300\n"
                        "click 150 155\ntype Editor\nkey Enter\nclick 380 300\nclick 380 300\n",
                    {{one, two}, ""}, chooser);
  EXPECT_EQ(run.End(), "end normal");
  EXPECT_EQ(home.Read("two/desktop"),
            "100,100,\"shortcut\",\"A\",\"A.EXE\",0\r\n"
            "200,160,\"shortcut\",\"Editor\",\"EDIT.EXE\",0\r\n");
}

// A folder refused: its words on the error line, the page stays, and a row held down is chosen
// once. Cancel and Escape end with status 0.
TEST(ListPage, ARefusedFolderShowsItsErrorAndThePageStays) {
  TempDir home;
  const std::string typed = (home / "nothing").string();
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> given;
    std::string end;
  };
  const Case cases[] = {
      {"typed and Next",
       "click 200 185\ntype " + typed + "\nkey Enter\nclick 380 300\nwait 2\n",
       {typed},
       "end script"},
      {"a row held down", "move 200 203\ndown\nwait 5\nup\nwait 2\n", {"/gone"}, "end script"},
      {"Next with an empty field: no check", "click 380 300\nwait 2\n", {}, "end script"},
      {"Escape", "click 200 203\nkey Escape\n", {"/gone"}, "end normal"},
      {"Cancel", "click 250 300\n", {}, "end normal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingChooser chooser;
    const RunResult run = RunListPage(home.Path(), c.script, {{"/gone"}, ""}, chooser);
    EXPECT_EQ(chooser.given, c.given);
    EXPECT_EQ(run.End(), c.end);
    EXPECT_EQ(run.status, 0);
  }
  // The typed folder's words stand on the error line, the typed path in the field.
  RecordingChooser chooser;
  const RunResult run = RunListPage(home.Path(), cases[0].script, {{"/gone"}, ""}, chooser);
  ExpectedScreen expected = ListPageScreen(
      {"/gone"}, wizard::LastCharactersThatFit(typed + ": File not found (error 53)", 41));
  expected.Text(wizard::LastCharactersThatFit(typed, 36), 113, 183, kBlack);
  EXPECT_TRUE(pixel_expect::ScreenMatches(run.screen, expected));
}

// The field takes up to 255 characters: the one typed after them is refused.
TEST(ListPage, TheFieldTakesLongPaths) {
  TempDir home;
  RecordingChooser chooser;
  const RunResult run = RunListPage(
      home.Path(),
      "click 200 185\ntype /" + std::string(255, 'p') + "\nkey Enter\nclick 380 300\nwait 2\n", {},
      chooser);
  ASSERT_EQ(chooser.given.size(), 1u) << run.End() << " after " << run.events.size() << " events";
  EXPECT_EQ(chooser.given[0], "/" + std::string(254, 'p'));
}

TEST(ListPage, TheFolderATypedPathNames) {
  TempDir home;
  fs::create_directories(home / "dos/Desktop");  // a folder named like the list
  home.Write("dos/DESKTOP.TXT", "");
  const std::string h = home.Path().string();
  const struct {
    std::string typed, folder;
  } cases[] = {
      {"", ""},
      {"/srv/desk", "/srv/desk"},
      {"/srv/desk/", "/srv/desk"},
      {"/srv/desk/DESKTOP", "/srv/desk"},
      {"/srv/desk/desktop", "/srv/desk"},
      {"~", h},
      {"~/dos", h + "/dos"},
      {"~/dos/Desktop", h + "/dos/Desktop"},  // a folder, not the list
      {"~/dos/DESKTOP.TXT", h + "/dos/DESKTOP.TXT"},
      {"dos/../games", "/work/games"},
      {"~ann/dos", "/work/~ann/dos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(wizard::FolderOfTypedPath(c.typed, h, "/work"), c.folder);
  }
}

TEST(ListPage, LastCharactersThatFit) {
  const struct {
    std::string text;
    size_t cells;
    std::string shown;
  } cases[] = {
      {"abc", 5, "abc"},
      {"abcdef", 3, "def"},
      {"caf\xC3\xA9/x", 10, "caf?/x"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 10, "??"},
      {"a\tb\x7F", 10, "a?b?"},
      {"\xA9lone", 10, "?lone"},  // a byte that continues nothing
      {"", 3, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wizard::LastCharactersThatFit(c.text, c.cells), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace wizard_test
