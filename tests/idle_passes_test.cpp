// The replay's idle passes: with skip_idle_passes the clock moves over the passes of a program
// that polls while nothing is due, and every result stays the one of stepping 1 ms a request:
// the trace with its times, the shots, the screen, the tones, the status and what was left. The
// oracle is the same script run with the option off.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/headless/script.h"
#include "temp_dir.h"
#include "wizard/startup.h"

namespace {

using platform::headless::HeadlessHost;
using platform::headless::HeadlessOptions;
using platform::headless::PackedSteps;

struct IdleRun {
  int status = -1;
  std::string trace;
  std::vector<std::string> failures;
  std::vector<std::string> shots;  // the bytes of each picture, by name
  std::vector<uint8_t> screen;
  int tones = 0;
  uint64_t requests = 0;
};

IdleRun RunScript(const std::string& script, bool skip) {
  PackedSteps steps;
  platform::headless::ScriptError error;
  EXPECT_TRUE(platform::headless::ParseScript(script, steps, error)) << error.reason;
  const TempDir shots;
  std::ostringstream trace;
  std::ostringstream report;
  HeadlessOptions options;
  options.trace = &trace;
  options.report = &report;
  options.shots_dir = shots.Path().string();
  options.keep_final_surface = true;
  options.skip_idle_passes = skip;
  HeadlessHost host(std::move(steps), options);
  IdleRun run;
  run.status = wizard::RunWizard(host);
  run.trace = trace.str();
  run.failures = host.Failures();
  for (const char* name : {"a.png", "b.png", "final.png"}) {
    run.shots.push_back(name + std::string(": ") + TempDir::ReadBytes(shots / name));
  }
  if (host.FinalSurface() != nullptr) {
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      const uint8_t* row = host.FinalSurface()->Row(y);
      run.screen.insert(run.screen.end(), row, row + platform::kScreenWidth);
    }
  }
  run.tones = host.TonesStarted();
  run.requests = host.RequestsAnswered();
  return run;
}

TEST(IdlePasses, LeaveEveryResultAsSteppingRequestByRequestDoes) {
  struct Case {
    const char* name;
    const char* script;
  };
  // Long waits in every loop the program polls in, each ending at an odd point of its passes.
  const Case cases[] = {
      {"the first page's loop (a status request and a key poll a pass)",
       "wait 333\nshot a.png\nkey Up\nwait 1001\nshot b.png\n"},
      {"an entry (a key poll a pass) and the full field's tone before a long wait",
       "click 350 295\nwait 777\nclick 120 155\nwait 250\ntype abcdefghijk\nwait 909\n"
       "type lm\nkey Enter\nwait 444\nshot a.png\n"},
      {"a push button held (two status requests a pass), then released",
       "move 350 300\ndown\nwait 1203\nup\nwait 611\nshot a.png\n"},
      {"the button held on the page's face (five requests a pass)",
       "move 300 200\ndown\nwait 1999\nmove 301 200\nwait 123\nup\nwait 600\n"},
      {"the other buttons held", "rdown\nwait 700\nmdown\nwait 701\nrup\nmup\nwait 702\n"},
      {"a program stuck after the script: keys unread, the button held on \"Next >\"",
       "move 350 300\ndown\nwait 1500\nkey a\n"},
      {"the waits of Finish's pages in turn",
       "wait 2000\nclick 350 295\nwait 3001\nclick 350 295\nwait 4002\nshot a.png\nkey Escape\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IdleRun stepped = RunScript(c.script, false);
    const IdleRun skipped = RunScript(c.script, true);
    EXPECT_EQ(skipped.status, stepped.status);
    EXPECT_EQ(skipped.trace, stepped.trace);
    EXPECT_EQ(skipped.failures, stepped.failures);
    EXPECT_EQ(skipped.shots, stepped.shots);
    EXPECT_TRUE(skipped.screen == stepped.screen);
    EXPECT_EQ(skipped.tones, stepped.tones);
    // The skipping did take place: most requests were never made.
    EXPECT_LT(skipped.requests * 3, stepped.requests)
        << skipped.requests << " requests against " << stepped.requests;
  }
}

// A wait costs no requests for its slots: a thousand waits of 100,000 slots (over 18 days of the
// virtual clock) are answered in a few thousand requests, not 1.6 billion.
TEST(IdlePasses, AWaitTakesAFewWindowsOfRequestsWhateverItsLength) {
  std::string script;
  for (int i = 0; i < 1000; ++i) {
    script += "wait 100000\n";
  }
  script += "shot a.png\n";
  const IdleRun run = RunScript(script, true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.trace, "0 show 0\n1600000016 shot a.png\n1600000032 end script\n");
  EXPECT_LT(run.requests, 10'000u);
}

}  // namespace
