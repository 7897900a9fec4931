// The host of a run that shows nothing and reads no input, such as appending a record from the
// command line: no display, no keys, no sound, and no report: the program names the error on
// stderr, and standard output stays empty.
#pragma once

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
  void WriteReport(std::string_view bytes) override { (void)bytes; }
  // Nobody is there to press a key.
  bool IsConsole() override { return false; }
  void WaitForAnyKey(Machine& machine) override { (void)machine; }

 private:
  RealClock clock_;
};

}  // namespace platform
