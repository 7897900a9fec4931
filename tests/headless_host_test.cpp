// The headless host's virtual clock: 1 ms per status request and key poll, slot k due at 16k ms,
// the script's end at 16 * (slots + 1) once the key queue is empty (or 10 s later with keys left
// unread), and shots taken when due.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "headless_machine.h"
#include "platform/keyboard.h"
#include "platform/screen/line.h"
#include "png_reader.h"
#include "pointer/mouse.h"
#include "script_steps.h"
#include "temp_dir.h"
#include "wizard/startup.h"

using pointer::MouseInRect;
using pointer::MouseStatus;
using wizard::BuildMouseRoutine;

using namespace platform;
using script_steps::KeyStep;
using script_steps::MoveStep;
using script_steps::ShotStep;
using script_steps::Step;
using script_steps::TypeStep;
using script_steps::WaitStep;

namespace {

struct KeysTaken {
  std::vector<std::pair<uint64_t, std::string>> keys;  // each with the clock when it was taken
  std::optional<ProgramEnd> end;
};

// Polls the keyboard, as a page does, until the run ends.
KeysTaken PollKeysToTheEnd(HeadlessMachine& run) {
  KeysTaken taken;
  taken.end = EndOf([&] {
    for (;;) {
      const std::string key = PollKey(run.machine);
      if (!key.empty()) {
        taken.keys.emplace_back(run.host.NowMs(), key);
      }
    }
  });
  return taken;
}

TEST(HeadlessClock, EachKeyFallsDueAtItsStepAndTheScriptEndsAt16TimesStepsPlus1) {
  HeadlessMachine run({KeyStep('a'), Step{}, KeyStep('b'), KeyStep('c')});
  const KeysTaken taken = PollKeysToTheEnd(run);
  ASSERT_TRUE(taken.end.has_value());
  EXPECT_EQ(EndEvent(*taken.end), "end script");
  EXPECT_EQ(taken.keys,
            (std::vector<std::pair<uint64_t, std::string>>{{16, "a"}, {48, "b"}, {64, "c"}}));
  EXPECT_EQ(run.host.NowMs(), 80u);  // 4 steps: the request at 16 * 5 ends it
  EXPECT_EQ(run.TraceLines(), (std::vector<std::string>{"16 key 97", "48 key 98", "64 key 99"}));
}

TEST(HeadlessClock, StatusRequestsAndPollsEachAdvanceItBy1) {
  HeadlessMachine run({MoveStep(5, 6)});
  run.machine.shared.mouseRoutine = BuildMouseRoutine();
  int16_t left = 0, right = 0, x = 0, y = 0;
  for (int i = 0; i < 7; ++i) {
    MouseStatus(run.machine, left, right, x, y);
    PollKey(run.machine);
  }
  EXPECT_EQ(run.host.NowMs(), 14u);
  EXPECT_EQ(MouseInRect(run.machine, 320, 240, 0, 0), -1);  // 15 ms: the driver's start position
  MouseStatus(run.machine, left, right, x, y);              // 16 ms: the move has taken effect
  EXPECT_EQ(run.host.NowMs(), 16u);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
}

TEST(HeadlessClock, AKeyStillQueuedHoldsOffTheScriptsEnd) {
  HeadlessMachine run({KeyStep('a')});
  run.machine.shared.mouseRoutine = BuildMouseRoutine();
  int16_t left = 0, right = 0, x = 0, y = 0;
  // Only the mouse is read: the key waits in the queue, and the script does not end.
  const auto early = EndOf([&] {
    while (run.host.NowMs() < 100) {
      MouseStatus(run.machine, left, right, x, y);
    }
  });
  EXPECT_FALSE(early.has_value());
  EXPECT_EQ(PollKey(run.machine), "a");
  EXPECT_EQ(run.host.NowMs(), 101u);
  const auto end = EndOf([&] { MouseStatus(run.machine, left, right, x, y); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(EndEvent(*end), "end script");
  EXPECT_EQ(run.host.NowMs(), 102u);
}

TEST(HeadlessClock, StepsDueDuringAWaitTakeEffectAtTheNextRequest) {
  HeadlessMachine run({KeyStep('a'), KeyStep('b')});
  run.host.WaitUntilMs(40);
  EXPECT_TRUE(run.machine.keyboard.keys.empty());
  EXPECT_EQ(PollKey(run.machine), "a");
  EXPECT_EQ(PollKey(run.machine), "b");
  EXPECT_EQ(run.TraceLines(), (std::vector<std::string>{"41 key 97", "42 key 98"}));
}

TEST(HeadlessClock, WithoutStepsTheFirstRequestAt16EndsTheRun) {
  HeadlessMachine run(std::vector<Step>{});
  int requests = 0;
  const auto end = EndOf([&] {
    for (;; ++requests) {
      PollKey(run.machine);
    }
  });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(EndEvent(*end), "end script");
  EXPECT_EQ(requests, 15);
  EXPECT_EQ(run.host.NowMs(), 16u);
}

// A wait takes its count of slots and a `type` step one slot a character, as if each were that
// many steps of one slot.
TEST(HeadlessClock, WaitsAndTypedTextsTakeASlotForEachCountAndCharacter) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::pair<uint64_t, std::string>> keys;
    uint64_t end_ms;
  };
  const Case cases[] = {
      {"a wait of 3", {WaitStep(3), KeyStep('a')}, {{64, "a"}}, 80},
      {"a wait of 0", {KeyStep('a'), WaitStep(0), KeyStep('b')}, {{16, "a"}, {32, "b"}}, 48},
      {"a wait at the end", {KeyStep('a'), WaitStep(4)}, {{16, "a"}}, 96},
      {"a typed text",
       {TypeStep("abc"), KeyStep('d')},
       {{16, "a"}, {32, "b"}, {48, "c"}, {64, "d"}},
       80},
      {"an empty typed text", {TypeStep(""), KeyStep('a')}, {{16, "a"}}, 32},
      {"waits of 100000",
       {WaitStep(100'000), WaitStep(100'000), KeyStep('z')},
       {{3'200'016, "z"}},
       3'200'032},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessMachine run(c.steps);
    const KeysTaken taken = PollKeysToTheEnd(run);
    ASSERT_TRUE(taken.end.has_value());
    EXPECT_EQ(EndEvent(*taken.end), "end script");
    EXPECT_EQ(taken.keys, c.keys);
    EXPECT_EQ(run.host.NowMs(), c.end_ms);
    EXPECT_TRUE(run.host.Failures().empty());
  }
}

// Keys left unread hold off the end only for kStuckMs: then the run ends, saying what was left.
TEST(HeadlessClock, AProgramThatReadsNoKeyEndsTenSecondsAfterTheScript) {
  HeadlessMachine run(
      {MoveStep(7, 8), script_steps::ButtonStep(kLeftButton, true), KeyStep('a'), KeyStep('b')});
  run.machine.shared.mouseRoutine = BuildMouseRoutine();
  int16_t left = 0, right = 0, x = 0, y = 0;
  const auto end = EndOf([&] {
    for (;;) {
      MouseStatus(run.machine, left, right, x, y);
    }
  });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(EndEvent(*end), "end script");
  EXPECT_EQ(run.host.NowMs(), 16 * 5 + headless::kStuckMs);
  const std::string left_over = "2 keys not read, held: left button at 7 8";
  EXPECT_EQ(run.TraceLines(), std::vector<std::string>{"10080 stuck " + left_over});
  EXPECT_EQ(run.host.Failures(),
            std::vector<std::string>{
                "the script ended, and 10 s later the program still could not end: " + left_over});
}

TEST(HeadlessShots, SaveTheScreenAsItIsWhenTheShotFallsDue) {
  const TempDir dir;
  std::ostringstream trace;
  headless::HeadlessOptions options;
  options.shots_dir = dir.Path().string();
  options.trace = &trace;
  std::vector<Step> steps = {Step{}, ShotStep("due.png")};
  steps.resize(100);
  headless::HeadlessHost host(steps, options);
  Machine machine(host);
  SetGraphicsMode(machine);
  auto paint = [&](int16_t colour) {
    SetFirstPoint(machine, 0, 0);
    SetSecondPoint(machine, 9, 9);
    DrawLine(machine, colour, kSolid, kFilled);
  };
  paint(4);
  host.WaitUntilMs(30);
  PollKey(machine);  // 31 ms: the shot is not yet due
  EXPECT_FALSE(std::filesystem::exists(dir / "due.png"));
  paint(12);
  PollKey(machine);  // 32 ms: it is
  paint(1);
  host.LeaveGraphicsMode(machine);
  EXPECT_EQ(trace.str(), "32 shot due.png\n");

  struct Expected {
    const char* name;
    uint32_t corner;  // pixel (0, 0); (10, 10) stays black
  };
  for (const Expected& shot : {Expected{"due.png", 0xFF5555}, Expected{"final.png", 0x0000AA}}) {
    SCOPED_TRACE(shot.name);
    PngPicture picture;
    std::string error;
    ASSERT_TRUE(ReadPng((dir / shot.name).string(), picture, error)) << error;
    EXPECT_EQ(picture.At(0, 0), shot.corner);
    EXPECT_EQ(picture.At(9, 9), shot.corner);
    EXPECT_EQ(picture.At(10, 10), 0x000000u);
  }
}

}  // namespace
