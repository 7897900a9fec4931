// The wall clock of a run that people watch: milliseconds since the run began, and a sleep until
// a time on it. The replay's clock is virtual instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace platform {

class RealClock {
 public:
  uint64_t NowMs() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count());
  }
  // Returns once NowMs() >= ms, sleeping rather than spinning.
  void WaitUntilMs(uint64_t ms) const {
    const uint64_t now = NowMs();
    if (ms > now) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms - now));
    }
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace platform
