// The memory window: the character patterns behind segment FFA6h, where the shared strings lie in
// the data segment, and the far call that only the driver-call routine may answer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "headless_machine.h"
#include "platform/memory_window.h"
#include "platform/memory_window_bytes.h"
#include "platform/null_host.h"
#include "replay_process.h"
#include "temp_dir.h"
#include "wizard/startup.h"
#include "wizard/texts.h"

using wizard::BuildMouseRoutine;
using wizard::TextOf;
using wizard::WizardText;

using namespace platform;

namespace {

// For the tests that only read memory: a host that is never asked for anything.
struct BareMachine {
  NullHost host;
  Machine machine{host};
};

const std::string kPatternFile = std::string(SOURCE_DIR) + "/data/pc-font-8x8.bin";

std::array<uint8_t, 8> PatternRows(Machine& machine, int code) {
  std::array<uint8_t, 8> rows{};
  SelectSegment(machine, 0xFFA6);
  for (int row = 0; row < 8; ++row) {
    rows[row] = ReadByte(machine, static_cast<uint16_t>(14 + 8 * code + row));
  }
  SelectDataSegment(machine);
  return rows;
}

TEST(MemoryWindow, ServesTheKnownPatternRows) {
  struct Case {
    int code;
    std::array<uint8_t, 8> rows;
  };
  const Case cases[] = {
      {'A', {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
      {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}},
      {'>', {0x60, 0x30, 0x18, 0x0C, 0x18, 0x30, 0x60, 0x00}},
      {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  BareMachine run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(PatternRows(run.machine, c.code), c.rows);
  }
}

TEST(MemoryWindow, ServesEveryByteOfThePatternFileAtOffsets14To1037) {
  const std::string bytes = TempDir::ReadBytes(kPatternFile);
  ASSERT_EQ(bytes.size(), 1024u);
  BareMachine run;
  SelectSegment(run.machine, 0xFFA6);
  for (int offset = 14; offset <= 1037; ++offset) {
    ASSERT_EQ(ReadByte(run.machine, static_cast<uint16_t>(offset)),
              static_cast<uint8_t>(bytes[offset - 14]))
        << "offset " << offset;
  }
}

TEST(MemoryWindow, PatternFileIsTheStandardCharacterSet) {
  const ReplayResult sum = RunProcess("sha256sum", ".", {kPatternFile});
  ASSERT_EQ(sum.status, 0) << sum.err;
  ASSERT_GE(sum.out.size(), 64u) << sum.out;
  EXPECT_EQ(sum.out.substr(0, 64),
            "4cd5079f275e2544bd396e9acd38895f88cba007be4b7069e9e2628166801413");
}

// The eight-byte read against eight single reads: in the pattern table, across both of its ends,
// past the 16-bit offset's end, in other segments and over the shared strings.
TEST(MemoryWindow, EightByteReadsGiveWhatEightSingleReadsGive) {
  HeadlessMachine run;
  SharedStrings& shared = run.machine.shared;
  shared.mouseRoutine = BuildMouseRoutine();
  shared.fieldResult = "typed";
  TextOf(run.machine, WizardText::kCommandLine) = "C:\\TOOLS\\EDIT.EXE";
  std::mt19937 random(99);
  std::vector<uint16_t> offsets;
  for (int offset = 0; offset < 1060; ++offset) {
    offsets.push_back(static_cast<uint16_t>(offset));
  }
  for (int offset = 0xFFF0; offset <= 0xFFFF; ++offset) {
    offsets.push_back(static_cast<uint16_t>(offset));
  }
  for (int k = 0; k < 2000; ++k) {
    offsets.push_back(static_cast<uint16_t>(random()));
  }
  struct Selection {
    const char* name;
    bool data;
    uint16_t segment;
  };
  const Selection selections[] = {{"patterns", false, kPatternSegment},
                                  {"data", true, 0},
                                  {"FFA7h", false, 0xFFA7},
                                  {"F000h", false, 0xF000}};
  for (const Selection& selection : selections) {
    for (const uint16_t offset : offsets) {
      if (selection.data) {
        SelectDataSegment(run.machine);
      } else {
        SelectSegment(run.machine, selection.segment);
      }
      std::array<uint8_t, 8> one_by_one{};
      for (int k = 0; k < 8; ++k) {
        one_by_one[k] = ReadByte(run.machine, static_cast<uint16_t>(offset + k));
      }
      ASSERT_EQ(ReadEightBytes(run.machine, offset), one_by_one)
          << selection.name << " offset " << offset;
    }
  }
}

// The data segment's bytes of a text, read through the window.
std::string ReadText(Machine& machine, uint16_t address, size_t length) {
  std::string text;
  SelectDataSegment(machine);
  for (size_t i = 0; i < length; ++i) {
    text += static_cast<char>(ReadByte(machine, static_cast<uint16_t>(address + i)));
  }
  return text;
}

TEST(TextAddress, IsZeroForAnEmptyText) {
  BareMachine run;
  run.machine.shared.mouseRoutine = BuildMouseRoutine();
  EXPECT_EQ(TextAddress(run.machine, TextOf(run.machine, WizardText::kCommandLine)), 0);
  EXPECT_EQ(TextAddress(run.machine, run.machine.shared.fieldResult), 0);
}

TEST(TextAddress, PointsAtTheTextsBytesAndMovesWhenAnEarlierTextChanges) {
  BareMachine run;
  SharedStrings& shared = run.machine.shared;
  std::string& command_line = TextOf(run.machine, WizardText::kCommandLine);
  std::string& icon_path = TextOf(run.machine, WizardText::kIconPath);
  shared.mouseRoutine = BuildMouseRoutine();
  shared.fieldResult = "ab";
  command_line = "C:\\TOOLS\\EDIT.EXE";
  icon_path = "icon";

  const uint16_t routine = TextAddress(run.machine, shared.mouseRoutine);
  const uint16_t command = TextAddress(run.machine, command_line);
  const uint16_t icon = TextAddress(run.machine, icon_path);
  ASSERT_NE(routine, 0);
  ASSERT_NE(command, 0);
  EXPECT_EQ(ReadText(run.machine, routine, 57), shared.mouseRoutine);
  EXPECT_EQ(ReadText(run.machine, command, command_line.size()), command_line);
  EXPECT_EQ(ReadText(run.machine, icon, 4), "icon");

  shared.fieldResult = "a much longer entry than before";
  const uint16_t moved = TextAddress(run.machine, command_line);
  EXPECT_NE(moved, command);
  EXPECT_EQ(ReadText(run.machine, moved, command_line.size()), command_line);
  EXPECT_EQ(ReadText(run.machine, TextAddress(run.machine, icon_path), 4), "icon");
}

// The program's strings lie after the platform's in the order of their numbers, one made later
// included, and making one leaves the references to the others valid.
TEST(TextAddress, ProgramStringsLieInTheOrderOfTheirNumbers) {
  BareMachine run;
  SharedStrings& shared = run.machine.shared;
  shared.fieldResult = "xy";
  std::string& first = shared.Program(0);
  first = "one";
  std::string& later = shared.Program(7);  // makes 1 to 6 as well, empty
  later = "eight";
  first += "!";  // still the same string after the others were made
  shared.Program(3) = "four";

  EXPECT_EQ(TextAddress(run.machine, shared.fieldResult), 0x0100);
  EXPECT_EQ(TextAddress(run.machine, first), 0x0102);
  EXPECT_EQ(TextAddress(run.machine, shared.Program(3)), 0x0106);
  EXPECT_EQ(TextAddress(run.machine, later), 0x010A);
  EXPECT_EQ(TextAddress(run.machine, shared.Program(5)), 0);  // empty: no address
  EXPECT_EQ(ReadText(run.machine, 0x0100, 15), "xyone!foureight");
}

// A show request through CallCode: the driver's counter rises from -1 to 0 when the code at the
// offset is the driver-call routine.
std::optional<ProgramEnd> CallShow(Machine& machine, uint16_t offset) {
  return EndOf([&] {
    int16_t ax = 1, bx = 0, cx = 0, dx = 0;
    CallCode(machine, offset, ax, bx, cx, dx);
  });
}

TEST(CallCode, RunsTheDriverCallRoutineWhereverItLies) {
  BareMachine run;
  SharedStrings& shared = run.machine.shared;
  shared.fieldResult = "xyz";
  TextOf(run.machine, WizardText::kCommandLine) = BuildMouseRoutine();
  SelectDataSegment(run.machine);
  EXPECT_FALSE(
      CallShow(run.machine, TextAddress(run.machine, TextOf(run.machine, WizardText::kCommandLine)))
          .has_value());
  EXPECT_EQ(run.machine.mouse.counter, 0);
}

TEST(CallCode, RefusesCodeThatIsNotTheDriverCallRoutine) {
  struct Case {
    const char* name;
    size_t length;         // of the routine's string
    int offset_shift;      // added to the routine's address
    bool pattern_segment;  // FFA6h selected instead of the data segment
  };
  const Case cases[] = {
      {"routine cut short", 56, 0, false},
      {"call into the middle of the routine", 57, 1, false},
      {"call just before the routine", 57, -1, false},
      {"pattern segment selected", 57, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessMachine run;
    run.machine.shared.mouseRoutine = BuildMouseRoutine().substr(0, c.length);
    const auto offset = static_cast<uint16_t>(
        TextAddress(run.machine, run.machine.shared.mouseRoutine) + c.offset_shift);
    if (c.pattern_segment) {
      SelectSegment(run.machine, 0xFFA6);
    }
    const auto end = CallShow(run.machine, offset);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->error, 5);
    EXPECT_EQ(run.machine.mouse.counter, -1);
  }
  // Any one of the 57 bytes changed.
  for (int position = 0; position < 57; ++position) {
    SCOPED_TRACE(position);
    HeadlessMachine run;
    std::string& routine = run.machine.shared.mouseRoutine;
    routine = BuildMouseRoutine();
    routine[position] = static_cast<char>(routine[position] ^ 0x01);
    const auto end = CallShow(run.machine, TextAddress(run.machine, routine));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->error, 5);
    EXPECT_EQ(run.machine.mouse.counter, -1);
  }
  // An empty string has no address: offset 0 holds no code.
  HeadlessMachine run;
  const auto end = CallShow(run.machine, TextAddress(run.machine, run.machine.shared.mouseRoutine));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->error, 5);
}

}  // namespace
