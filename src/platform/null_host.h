// The host of a run that shows nothing and reads no input, such as appending a record from the
// command line: no display, no keys, no sound, and the error report on standard output.
#pragma once

#include <cstdio>

#include "platform/host.h"
#include "platform/program_end.h"
#include "platform/real_clock.h"

namespace platform {

class NullHost : public Host {
 public:
  bool EnterGraphicsMode() override { return false; }
  void LeaveGraphicsMode(Machine& machine) override { (void)machine; }
  // Nothing will ever arrive: a run that waits for input ends as if it were used up.
  void BeforeRequest(Machine& machine, Request request) override {
    (void)request;
    EndProgram(machine);
  }
  uint64_t NowMs() override { return clock_.NowMs(); }
  void WaitUntilMs(uint64_t ms) override { clock_.WaitUntilMs(ms); }
  void StartTone(int frequency_hz, float duration_ticks) override {
    (void)frequency_hz;
    (void)duration_ticks;
  }
  void StopTone() override {}
  void SetPointerVisible(bool visible) override { (void)visible; }
  void WriteReport(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
  }
  // Nobody is there to press a key.
  bool IsConsole() override { return false; }
  void WaitForAnyKey(Machine& machine) override { (void)machine; }

 private:
  RealClock clock_;
};

// A NullHost that writes no report either: for commands that say what went wrong in a line of
// their own.
class QuietHost final : public NullHost {
 public:
  void WriteReport(std::string_view bytes) override { (void)bytes; }
};

}  // namespace platform
