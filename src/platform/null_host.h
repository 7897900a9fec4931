// The host of a run that shows nothing and reads no input, such as appending a record from the
// command line: no display, no keys, no sound, and no report: the program names the error on
// stderr, and standard output stays empty.
#pragma once

#include <chrono>
#include <thread>

#include "platform/host.h"
#include "platform/program_end.h"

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
  uint64_t NowMs() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count());
  }
  void WaitUntilMs(uint64_t ms) override {
    const uint64_t now = NowMs();
    if (ms > now) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms - now));
    }
  }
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
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace platform
