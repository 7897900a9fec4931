// What each page draws, pixel for pixel, and that a page drawn over the one before leaves nothing
// of it to be seen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_look.h"
#include "temp_dir.h"
#include "wizard_run.h"

namespace wizard_test {
namespace {

// Each page reached with text left in the fields before it, so that any of it showing through
// would be seen. The command line is longer than its box.
const std::string kToNamePage =
    "click 200 185\n"
    "type C:\\PROGRAMS\\EDITOR\\EDIT.EXE /READONLY NOTES.TXT\n"
    "key Enter\n"
    "click 380 300\n";
const std::string kToIconPage = kToNamePage +
                                "click 150 155\n"
                                "type Notebook10\n"
                                "key Enter\n"
                                "click 380 300\n";

struct PageCase {
  const char* name;
  std::string script;
  const PageLook& look;
  std::string field_text;  // left in the page's own field
};

TEST(PageDrawing, EachPageCoversTheScreenExactlyAsLaidOut) {
  const PageCase cases[] = {
      {"command-line page on the fresh screen", "", CommandLineLook(), ""},
      {"name page over the first page", kToNamePage, NameLook(), ""},
      {"icon page over the name page", kToIconPage, IconLook(), ""},
      {"name page holding a typed name", kToNamePage + "click 150 155\ntype ab\nkey Enter\n",
       NameLook(), "ab"},
  };
  for (const PageCase& page : cases) {
    SCOPED_TRACE(page.name);
    TempDir folder;
    const RunResult run = RunScript(folder.Path(), page.script + "wait 2\n");
    EXPECT_EQ(run.End(), "end script");
    EXPECT_TRUE(run.pointer_visible);
    EXPECT_TRUE(
        pixel_expect::ScreenMatches(run.screen, PageScreenWithField(page.look, page.field_text)));
  }
}

// Pixels worked out one by one, apart from the painted pictures above: window corners and edges,
// the separator's ends, the field box's corners and the buttons' bevels and untouched rims.
using pixel_expect::PixelFact;

const std::vector<PixelFact> kCommonPixels = {
    {100, 100, kLightGrey},
    {450, 100, kBlack},
    {449, 101, kDarkGrey},
    {101, 319, kDarkGrey},
    {101, 101, kWhite},
    {103, 103, kBlue},
    {447, 115, kBlue},
    {102, 102, kLightGrey},
    {99, 200, kBlack},
    {451, 200, kBlack},
    {300, 321, kBlack},
    {300, 99, kBlack},
    {450, 320, kBlack},
    {100, 320, kBlack},
    {448, 318, kLightGrey},
    {449, 319, kDarkGrey},
    // separator: rows 280 and 281 from x 105 to 445
    {105, 280, kDarkGrey},
    {445, 280, kDarkGrey},
    {104, 280, kLightGrey},
    {446, 280, kLightGrey},
    {105, 281, kWhite},
    {445, 281, kWhite},
    {104, 281, kLightGrey},
    {446, 281, kLightGrey},
    {275, 279, kLightGrey},
    {275, 282, kLightGrey},
    // forward button at (340, 288)-(440, 311): six-letter caption, x2 = 440
    {340, 288, kLightGrey},
    {341, 289, kLightGrey},
    {342, 290, kWhite},
    {437, 290, kWhite},
    {438, 290, kDarkGrey},
    {343, 291, kWhite},
    {436, 291, kWhite},
    {437, 291, kDarkGrey},
    {342, 308, kWhite},
    {342, 309, kDarkGrey},
    {438, 309, kDarkGrey},
    {437, 308, kDarkGrey},
    {439, 310, kLightGrey},
    {440, 311, kLightGrey},
    {344, 292, kLightGrey},
    {366, 296, kLightGrey},
    // "Cancel" at (210, 288)-(310, 311)
    {210, 288, kLightGrey},
    {212, 290, kWhite},
    {307, 290, kWhite},
    {308, 290, kDarkGrey},
    {212, 309, kDarkGrey},
    {307, 308, kDarkGrey},
    {310, 311, kLightGrey},
    {309, 300, kLightGrey},
};

struct FieldPixels {
  const char* page;
  std::string script;
  std::vector<PixelFact> pixels;
};

TEST(PageDrawing, StatedPixelsOfEveryPage) {
  const FieldPixels cases[] = {
      {"command-line page",
       "",
       {{110, 180, kDarkGrey},
        {414, 180, kDarkGrey},
        {110, 192, kDarkGrey},
        {414, 192, kWhite},
        {111, 192, kWhite},
        {413, 191, kWhite},
        {415, 186, kLightGrey},
        {262, 193, kLightGrey}}},
      {"name page",
       kToNamePage,
       {{110, 150, kDarkGrey},
        {206, 150, kDarkGrey},
        {110, 162, kDarkGrey},
        {206, 162, kWhite},
        {111, 162, kWhite},
        {205, 161, kWhite},
        {207, 156, kLightGrey},
        {300, 186, kLightGrey}}},
      {"icon page",
       kToIconPage,
       {{110, 180, kDarkGrey},
        {414, 180, kDarkGrey},
        {110, 192, kDarkGrey},
        {414, 192, kWhite},
        {111, 192, kWhite},
        {413, 191, kWhite},
        {415, 186, kLightGrey},
        {206, 162, kLightGrey}}},
  };
  for (const FieldPixels& page : cases) {
    SCOPED_TRACE(page.page);
    TempDir folder;
    const RunResult run = RunScript(folder.Path(), page.script + "wait 2\n");
    const platform::Surface black;
    EXPECT_TRUE(pixel_expect::PixelsAre(run.screen, black, kCommonPixels));
    EXPECT_TRUE(pixel_expect::PixelsAre(run.screen, black, page.pixels));
  }
}

// "Command Line:" stands one empty text row below the two lines above it: row 150 to 157 hold no
// text on the first page, and the label's cells begin at row 160.
TEST(PageDrawing, CommandLineLabelLeavesAnEmptyRowAboveIt) {
  TempDir folder;
  const RunResult run = RunScript(folder.Path(), "wait 2\n");
  for (int y = 148; y <= 159; ++y) {
    for (int x = 102; x <= 448; ++x) {
      ASSERT_EQ(int{run.screen.At(x, y)}, int{kLightGrey}) << "at (" << x << ", " << y << ")";
    }
  }
  // "C" of the label: its first row has pattern bits in columns 2..5 of the cell (0x3C), one pixel
  // right of them on screen.
  EXPECT_EQ(int{run.screen.At(110 + 3, 160)}, int{kBlack});
  EXPECT_EQ(int{run.screen.At(110, 160)}, int{kLightGrey});
}

}  // namespace
}  // namespace wizard_test
