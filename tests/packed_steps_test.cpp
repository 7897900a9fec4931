// The packed steps: every step comes back as it was packed, and the bytes they hold stay within
// those of the script lines they came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/packed_steps.h"
#include "platform/headless/script.h"
#include "script_steps.h"

namespace {

using platform::headless::PackedSteps;
using platform::headless::ParseScript;
using platform::headless::ScriptError;
using platform::headless::ScriptStep;
using namespace script_steps;

bool Same(const ScriptStep& a, const ScriptStep& b) {
  return a.kind == b.kind && a.down == b.down && a.buttons == b.buttons && a.x == b.x &&
         a.y == b.y && a.count == b.count && a.text == b.text;
}

TEST(PackedSteps, GiveBackEveryStepAsItWasPacked) {
  const std::vector<Step> steps = {
      MoveStep(0, 0),        MoveStep(639, 479),
      MoveStep(-1, 32767),   ButtonStep(1, true),
      ButtonStep(7, false),  ButtonStep(0xFFFF, true),
      KeyStep('a'),          KeyStep(std::string("\0H", 2)),
      TypeStep("x"),         TypeStep(std::string(10'000, 'y')),   // kept in pieces, joined again
      ShotStep("final.png"), ShotStep(std::string(100'000, 'n')),  // longer than a block
      WaitStep(1),           WaitStep(127),
      WaitStep(128),         WaitStep(4'294'967'295u),
      KeyStep('z'),
  };
  const PackedSteps packed(steps);
  const std::vector<Step> unpacked = packed.Unpacked();
  ASSERT_EQ(unpacked.size(), steps.size());
  uint64_t slots = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_TRUE(Same(unpacked[i], steps[i])) << "step " << i;
    slots += steps[i].Slots();
  }
  EXPECT_EQ(packed.TotalSlots(), slots);
}

TEST(PackedSteps, HoldNoMoreBytesThanTheScriptLinesTheyCameFrom) {
  struct Case {
    const char* name;
    std::string line;  // repeated to make the script
  };
  const Case cases[] = {
      {"button steps", "up\n"},     {"keys", "key a\n"},
      {"bytes", "byte 65\n"},       {"moves", "move 1 2\n"},
      {"clicks", "click 1 2\n"},    {"waits", "wait 99999\n"},
      {"short texts", "type ab\n"}, {"shots", "shot a.png\n"},
      {"comments", "# a\n"},        {"long texts", "type " + std::string(50'000, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script;
    while (script.size() < (4u << 20)) {
      script += c.line;
    }
    PackedSteps packed;
    ScriptError error;
    ASSERT_TRUE(ParseScript(script, packed, error)) << error.reason;
    // A long text's pieces take a few bytes each more than its line: a hundredth at most.
    EXPECT_LE(packed.BytesHeld(), script.size() + script.size() / 100);
  }
}

}  // namespace
