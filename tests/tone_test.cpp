// The tone: PlayTone returns at once and waits only for an earlier tone still sounding, measured
// on the headless host's virtual clock (nothing sleeps).
#include <gtest/gtest.h>

#include <string>

#include "headless_machine.h"
#include "platform/tone.h"

using namespace platform;

namespace {

// A clock tick is 65536 / 1193180 s (54.925 ms); the virtual clock counts whole milliseconds, so
// a wait ends at the first millisecond at which the earlier tone has ended.

TEST(PlayTone, TheSecondOfTwoWaitsUntilTheFirstHasEnded) {
  HeadlessMachine run;
  run.host.WaitUntilMs(100);
  PlayTone(run.machine, 2000, 0.5f);
  EXPECT_EQ(run.host.NowMs(), 100u);  // the first returns at once
  PlayTone(run.machine, 2000, 0.5f);
  EXPECT_EQ(run.host.NowMs(), 128u);  // 0.5 ticks are 27.46 ms
  EXPECT_EQ(run.TraceLines(), (std::vector<std::string>{"100 tone 2000 0.5", "128 tone 2000 0.5"}));
  EXPECT_EQ(run.host.TonesStarted(), 2);
}

TEST(PlayTone, WaitsOnlyForWhatIsLeftOfTheEarlierTone) {
  struct Case {
    float first_ticks;
    uint64_t second_at_ms;  // after the first started at 0
    uint64_t returns_at_ms;
  };
  const Case cases[] = {
      {0.5f, 10, 28},                    // the rest of 27.46 ms
      {0.5f, 27, 28},   {0.5f, 28, 28},  // ended: no wait
      {0.5f, 500, 500}, {1.0f, 0, 55},   // 54.93 ms
      {2.0f, 30, 110},                   // 109.85 ms
      {0.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first_ticks << " ticks, second at " << c.second_at_ms);
    HeadlessMachine run;
    PlayTone(run.machine, 440, c.first_ticks);
    run.host.WaitUntilMs(c.second_at_ms);
    PlayTone(run.machine, 2000, 0.5f);
    EXPECT_EQ(run.host.NowMs(), c.returns_at_ms);
  }
}

TEST(PlayTone, DoesNotWaitForAToneThatWasStopped) {
  HeadlessMachine run;
  PlayTone(run.machine, 2000, 0.5f);
  StopTone(run.machine);
  PlayTone(run.machine, 2000, 0.5f);
  EXPECT_EQ(run.host.NowMs(), 0u);
}

}  // namespace
