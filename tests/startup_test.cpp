// Start-up: the driver-call routine built from its hex text, then the mode switch, then the first
// page, with no driver call before that page shows the pointer.
#include <gtest/gtest.h>

#include <string>

#include "headless_machine.h"
#include "wizard/startup.h"

using wizard::BuildMouseRoutine;
using wizard::MainSequence;
using wizard::RunWizard;

using namespace platform;

namespace {

// The routine's 57 items, 16, 16, 16 and 9 a line.
const unsigned char kRoutineItems[57] = {
    0x55, 0x89, 0xE5, 0x8B, 0x5E, 0x0C, 0x8B, 0x07, 0x50, 0x8B, 0x5E, 0x0A, 0x8B, 0x07, 0x50,
    0x8B, 0x5E, 0x08, 0x8B, 0x0F, 0x8B, 0x5E, 0x06, 0x8B, 0x17, 0x5B, 0x58, 0x1E, 0x07, 0xCD,
    0x33, 0x53, 0x8B, 0x5E, 0x0C, 0x89, 0x07, 0x58, 0x8B, 0x5E, 0x0A, 0x89, 0x07, 0x8B, 0x5E,
    0x08, 0x89, 0x0F, 0x8B, 0x5E, 0x06, 0x89, 0x17, 0x5D, 0xCA, 0x08, 0x00,
};

void ExpectRoutine(const std::string& routine) {
  ASSERT_EQ(routine.size(), 57u);
  for (size_t i = 0; i < 57; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(routine[i]), kRoutineItems[i]) << "byte " << i + 1;
  }
  EXPECT_EQ(routine.back(), '\0');  // the last item keeps its place; the string is not cut there
}

TEST(Startup, BuildsTheRoutineFromItsItems) {
  ExpectRoutine(BuildMouseRoutine());
}

TEST(Startup, MainSequenceBuildsTheRoutineSwitchesTheModeAndShowsThePointerLast) {
  HeadlessMachine run(std::vector<headless::ScriptStep>{});  // the script ends at 16 ms
  ASSERT_TRUE(run.machine.shared.mouseRoutine.empty());
  const auto end = EndOf([&] { MainSequence(run.machine); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(EndEvent(*end), "end script");
  ExpectRoutine(run.machine.shared.mouseRoutine);
  EXPECT_TRUE(run.machine.display.graphics_mode);
  // The only driver request before the loop's polling is the page's show, once it is drawn.
  const std::vector<std::string> lines = run.TraceLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "0 show 0");
  EXPECT_TRUE(run.host.PointerVisible());
}

TEST(Startup, RunWizardEndsWithTheScriptAndStatus0) {
  std::ostringstream trace;
  headless::HeadlessOptions options;
  options.trace = &trace;
  headless::HeadlessHost host({}, options);
  EXPECT_EQ(RunWizard(host), 0);
  EXPECT_EQ(trace.str(), "0 show 0\n16 end script\n");
}

}  // namespace
