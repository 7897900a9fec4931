// The graphics mode, the palette and the one drawing operation: every expected pixel below is
// worked out by hand from the line rules (horizontal lines laid from their left end, vertical ones
// from their first point, the style mask from bit 15, cut at the screen's edges).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "headless_machine.h"
#include "pixel_expect.h"
#include "platform/screen/display.h"
#include "platform/screen/line.h"
#include "platform/screen/palette.h"

using namespace platform;

namespace {

// Every line case starts from a screen of this colour, so that a pixel "left as it was" can be
// told from one set to black, and a drawn colour from one mixed with the screen.
constexpr uint8_t kBackground = 2;
constexpr int16_t kInk = 13;  // 1101b: OR, XOR or AND with 0010b would each give another colour

struct Draw {
  std::optional<Point> first;  // nullopt: the call gives no first point
  Point second;
  uint16_t style;
  int16_t kind;
  int16_t colour = kInk;
};

struct Block {
  int x1, y1, x2, y2;
  uint8_t colour = kInk;
};

struct LineCase {
  const char* name;
  std::vector<Draw> draws;
  std::vector<Block> expected;  // over the background, later blocks covering earlier ones
};

void Perform(Machine& machine, const Draw& draw) {
  if (draw.first) {
    SetFirstPoint(machine, draw.first->x, draw.first->y);
  }
  SetSecondPoint(machine, draw.second.x, draw.second.y);
  DrawLine(machine, draw.colour, static_cast<int16_t>(draw.style), draw.kind);
}

// Pixel lists for the masked lines: x (or y) positions of one row (or column).
std::vector<Block> Row(int y, std::initializer_list<int> xs) {
  std::vector<Block> blocks;
  for (const int x : xs) {
    blocks.push_back({x, y, x, y});
  }
  return blocks;
}
std::vector<Block> Column(int x, std::initializer_list<int> ys) {
  std::vector<Block> blocks;
  for (const int y : ys) {
    blocks.push_back({x, y, x, y});
  }
  return blocks;
}

const std::vector<LineCase> kLineCases = {
    // Styles.
    {"mask 7F80h right to left sets x 11 to 17 only",
     {{{{17, 50}}, {10, 50}, 0x7F80, kLine}},
     {{11, 50, 17, 50}}},
    {"mask 0 sets nothing", {{{{17, 50}}, {10, 50}, 0x0000, kLine}}, {}},
    {"mask 8000h upwards sets only the first point",
     {{{{10, 20}}, {10, 10}, 0x8000, kLine}},
     {{10, 20, 10, 20}}},
    {"mask 8000h downwards sets only the first point",
     {{{{10, 10}}, {10, 20}, 0x8000, kLine}},
     {{10, 10, 10, 10}}},
    {"mask repeats every 16 pixels",
     {{{{100, 60}}, {139, 60}, 0xA000, kLine}},
     Row(60, {100, 102, 116, 118, 132, 134})},
    {"mask starts afresh in every call",
     {{{{300, 10}}, {303, 10}, 0x8000, kLine}, {{{310, 10}}, {313, 10}, 0x8000, kLine}},
     Row(10, {300, 310})},
    {"colour 0 is drawn like any other", {{{{0, 0}}, {5, 0}, 0xFFFF, kLine, 0}}, {{0, 0, 5, 0, 0}}},
    // Directions.
    {"solid left to right", {{{{20, 5}}, {30, 5}, 0xFFFF, kLine}}, {{20, 5, 30, 5}}},
    {"solid right to left sets the same pixels",
     {{{{30, 5}}, {20, 5}, 0xFFFF, kLine}},
     {{20, 5, 30, 5}}},
    {"horizontal right to left is laid from its left end",
     {{{{139, 61}}, {100, 61}, 0xA000, kLine}},
     Row(61, {100, 102, 116, 118, 132, 134})},
    {"vertical upwards is laid from its first point",
     {{{{200, 139}}, {200, 100}, 0xA000, kLine}},
     Column(200, {139, 137, 123, 121, 107, 105})},
    {"vertical downwards is laid from its first point",
     {{{{201, 100}}, {201, 139}, 0xA000, kLine}},
     Column(201, {100, 102, 116, 118, 132, 134})},
    {"equal points with bit 15 set are the one pixel",
     {{{{7, 7}}, {7, 7}, 0x8000, kLine}},
     {{7, 7, 7, 7}}},
    {"equal points with bit 15 clear set nothing", {{{{7, 7}}, {7, 7}, 0x7FFF, kLine}}, {}},
    // The current point.
    {"without a first point the line continues from the last second point",
     {{{{10, 10}}, {20, 10}, 0xFFFF, kLine}, {std::nullopt, {20, 30}, 0xFFFF, kLine, 1}},
     {{10, 10, 20, 10}, {20, 10, 20, 30, 1}}},
    {"after a fill the current point is its second point",
     {{{{8, 8}}, {5, 5}, 0xFFFF, kFilled}, {std::nullopt, {5, 20}, 0xFFFF, kLine, 1}},
     {{5, 5, 8, 8}, {5, 5, 5, 20, 1}}},
    // The continued line's mask comes round to bit 15 again on its 17th pixel, (30, 46).
    {"after an outline the current point is its second point",
     {{{{40, 40}}, {30, 30}, 0xFFFF, kOutline}, {std::nullopt, {30, 50}, 0x8000, kLine, 1}},
     {{30, 30, 40, 30},
      {30, 40, 40, 40},
      {30, 30, 30, 40},
      {40, 30, 40, 40},
      {30, 30, 30, 30, 1},
      {30, 46, 30, 46, 1}}},
    // Outlines.
    {"outline with swapped corners sets its 10 border pixels",
     {{{{5, 9}}, {2, 7}, 0xFFFF, kOutline}},
     {{2, 7, 5, 7}, {2, 9, 5, 9}, {2, 8, 2, 8}, {5, 8, 5, 8}}},
    {"outline of zero height is the one row",
     {{{{105, 280}}, {445, 280}, 0xFFFF, kOutline}},
     {{105, 280, 445, 280}}},
    {"outline of zero width is the one column",
     {{{{50, 110}}, {50, 100}, 0xFFFF, kOutline}},
     {{50, 100, 50, 110}}},
    {"outline of a larger rectangle",
     {{{{20, 300}}, {60, 340}, 0xFFFF, kOutline}},
     {{20, 300, 60, 300}, {20, 340, 60, 340}, {20, 300, 20, 340}, {60, 300, 60, 340}}},
    // Fills.
    {"fill from the top left", {{{{2, 7}}, {5, 9}, 0xFFFF, kFilled}}, {{2, 7, 5, 9}}},
    {"fill from the bottom right", {{{{5, 9}}, {2, 7}, 0xFFFF, kFilled}}, {{2, 7, 5, 9}}},
    {"fill from the top right", {{{{5, 7}}, {2, 9}, 0xFFFF, kFilled}}, {{2, 7, 5, 9}}},
    {"fill from the bottom left", {{{{2, 9}}, {5, 7}, 0xFFFF, kFilled}}, {{2, 7, 5, 9}}},
    {"fill does not use the style", {{{{2, 7}}, {5, 9}, 0x0000, kFilled}}, {{2, 7, 5, 9}}},
    {"fill of one pixel", {{{{9, 9}}, {9, 9}, 0xFFFF, kFilled}}, {{9, 9, 9, 9}}},
    // The right and bottom edges.
    {"solid line cut at the right edge",
     {{{{600, 13}}, {700, 13}, 0xFFFF, kLine}},
     {{600, 13, 639, 13}}},
    {"line cut at the right edge keeps its style bits",
     {{{{645, 12}}, {630, 12}, 0xF0F0, kLine}},
     {{630, 12, 633, 12}, {638, 12, 639, 12}}},
    {"character row FFh from (643,183) sets 637 to 639",
     {{{{643, 183}}, {636, 183}, 0x7F80, kLine}},
     {{637, 183, 639, 183}}},
    {"character row 80h from (643,183) sets 637",
     {{{{643, 183}}, {636, 183}, 0x4000, kLine}},
     {{637, 183, 637, 183}}},
    {"character row 30h from (643,183) sets 639",
     {{{{643, 183}}, {636, 183}, 0x1800, kLine}},
     {{639, 183, 639, 183}}},
    {"character row 0Ch from (643,183) sets nothing",
     {{{{643, 183}}, {636, 183}, 0x0600, kLine}},
     {}},
    {"character row 81h never draws pattern bit 0",
     {{{{17, 183}}, {10, 183}, 0x4080, kLine}},
     {{11, 183, 11, 183}}},
    {"solid vertical line cut at the bottom edge",
     {{{{300, 470}}, {300, 490}, 0xFFFF, kLine}},
     {{300, 470, 300, 479}}},
    {"upward line cut at the bottom edge keeps its style bits",
     {{{{301, 485}}, {301, 470}, 0xFFF0, kLine}},
     {{301, 474, 301, 479}}},
    {"fill cut at the right and bottom edges",
     {{{{700, 500}}, {630, 470}, 0xFFFF, kFilled}},
     {{630, 470, 639, 479}}},
    {"outline cut at the right and bottom edges",
     {{{{630, 470}}, {650, 490}, 0xFFFF, kOutline}},
     {{630, 470, 639, 470}, {630, 470, 630, 479}}},
    // Wholly off the screen.
    {"lines, outlines and fills wholly off the screen set nothing",
     {{{{700, 10}}, {800, 10}, 0xFFFF, kLine},
      {{{10, 500}}, {20, 500}, 0xFFFF, kLine},
      {{{650, 500}}, {650, 600}, 0xFFFF, kLine},
      {{{640, 100}}, {640, 200}, 0xFFFF, kLine},
      {{{-20, 5}}, {-10, 5}, 0xFFFF, kLine},
      {{{5, -20}}, {5, -10}, 0xFFFF, kLine},
      {{{640, 0}}, {700, 10}, 0xFFFF, kFilled},
      {{{0, 480}}, {10, 490}, 0xFFFF, kFilled},
      {{{-30, -30}}, {-1, -1}, 0xFFFF, kFilled},
      {{{700, 700}}, {710, 710}, 0xFFFF, kOutline}},
     {}},
};

// Every pixel 0, as the mode switch leaves the screen.
const Surface& BlankScreen() {
  static const auto blank = std::make_unique<Surface>();
  return *blank;
}

TEST(DrawLine, SetsExactlyThePixelsOfEachCase) {
  for (const LineCase& line_case : kLineCases) {
    SCOPED_TRACE(line_case.name);
    HeadlessMachine run;
    SetGraphicsMode(run.machine);
    run.machine.display.surface.Clear(kBackground);
    pixel_expect::ExpectedScreen expected(run.machine.display.surface);
    for (const Draw& draw : line_case.draws) {
      Perform(run.machine, draw);
    }
    for (const Block& block : line_case.expected) {
      expected.Rect(block.x1, block.y1, block.x2, block.y2, block.colour);
    }
    EXPECT_TRUE(pixel_expect::ScreenMatches(run.machine.display.surface, expected));
  }
}

TEST(DrawLine, OutsideTheGraphicsModeIsAnIllegalFunctionCall) {
  for (const int16_t kind : {kLine, kOutline, kFilled}) {
    SCOPED_TRACE(kind);
    HeadlessMachine run;
    const auto end = EndOf([&] { Perform(run.machine, {{{10, 10}}, {20, 20}, 0xFFFF, kind}); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->kind, EndKind::kError);
    EXPECT_EQ(end->error, 5);
    EXPECT_NE(run.report.str().find("Illegal function call"), std::string::npos);
    EXPECT_TRUE(pixel_expect::ScreensEqual(run.machine.display.surface, BlankScreen()));
  }
}

TEST(SetGraphicsMode, SetsEveryPixelTo0) {
  HeadlessMachine run;
  SetGraphicsMode(run.machine);
  run.machine.display.surface.Clear(9);
  Perform(run.machine, {{{0, 0}}, {639, 479}, 0xFFFF, kFilled, 15});
  SetGraphicsMode(run.machine);
  EXPECT_TRUE(pixel_expect::ScreensEqual(run.machine.display.surface, BlankScreen()));
  EXPECT_TRUE(run.machine.display.graphics_mode);
}

// A new surface is black without a store, and a clear to black after any kind of write must still
// write: each write below leaves one pixel of colour 7 that the clear has to take away.
TEST(SetGraphicsMode, ClearsWhatEveryKindOfWriteLeft) {
  const uint64_t cell = uint64_t{0x40} << 16;  // row 2, pixel 1
  const std::vector<std::pair<std::string, std::function<void(Surface&)>>> writes = {
      {"Set", [](Surface& s) { s.Set(5, 6, 7); }},
      {"FillRow", [](Surface& s) { s.FillRow(5, 5, 6, 7); }},
      {"FillRect", [](Surface& s) { s.FillRect(5, 6, 5, 6, 7); }},
      {"FillColumn", [](Surface& s) { s.FillColumn(5, 6, 6, 7); }},
      {"SetEight", [](Surface& s) { s.SetEight(5, 6, 7, 0x80); }},
      {"SetPattern", [](Surface& s) { s.SetPattern(5, 5, 6, 7, 0x8000); }},
      {"SetCell", [&](Surface& s) { s.SetCell(4, 4, 7, cell); }},
      {"SetCells",
       [&](Surface& s) {
         const uint64_t cells[2] = {cell, 0};
         s.SetCells(4, 4, 7, cells, 2);
       }},
      {"SetCells one by one",
       [&](Surface& s) {
         const uint64_t cells[2] = {cell, 0};
         s.SetCells(4, 4, 7, cells, 2, Surface::CellStores::kOneByOne);
       }},
  };
  for (const auto& [name, write] : writes) {
    HeadlessMachine run;
    Surface& surface = run.machine.display.surface;
    EXPECT_TRUE(pixel_expect::ScreensEqual(surface, BlankScreen())) << name;
    write(surface);
    ASSERT_EQ(surface.At(5, 6), 7) << name;
    surface.TakeChanged();
    SetGraphicsMode(run.machine);
    EXPECT_TRUE(pixel_expect::ScreensEqual(surface, BlankScreen())) << name;
    const Rect changed = surface.TakeChanged();
    EXPECT_EQ(changed.Width() * changed.Height(), kScreenWidth * kScreenHeight) << name;
  }
}

// A host whose display has no 640x480, 16-colour mode.
class NoDisplayHost : public headless::HeadlessHost {
 public:
  explicit NoDisplayHost(std::ostream& report) : HeadlessHost(IdleSteps(), Options(report)) {}
  bool EnterGraphicsMode() override { return false; }

 private:
  static headless::HeadlessOptions Options(std::ostream& report) {
    headless::HeadlessOptions options;
    options.report = &report;
    return options;
  }
};

TEST(SetGraphicsMode, WithoutTheModeIsAnIllegalFunctionCall) {
  std::ostringstream report;
  NoDisplayHost host(report);
  Machine machine(host);
  const auto end = EndOf([&] { SetGraphicsMode(machine); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->kind, EndKind::kError);
  EXPECT_EQ(end->error, 5);
  EXPECT_FALSE(machine.display.graphics_mode);
  EXPECT_NE(report.str().find("Illegal function call"), std::string::npos);
}

TEST(Palette, HoldsTheDefaultColoursOfTheMode) {
  // The display's 6-bit intensities 0, 21, 42 and 63 as the 8-bit values 00, 55, AA and FF.
  const uint32_t expected[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  };
  for (int index = 0; index < 16; ++index) {
    SCOPED_TRACE(index);
    const Rgb& colour = kDefaultPalette[index];
    EXPECT_EQ(
        static_cast<uint32_t>(colour.r) << 16 | static_cast<uint32_t>(colour.g) << 8 | colour.b,
        expected[index]);
  }
}

}  // namespace
