// One background tone at a time.
#pragma once

#include <cstdint>

namespace platform {

struct Machine;

inline constexpr double kMsPerClockTick = 65536.0 * 1000.0 / 1193180.0;  // about 54.9 ms

struct ToneState {
  uint64_t ends_at_ms = 0;  // when the last tone started stops sounding
};

// Waits only until an earlier tone has ended, then starts this one and returns.
void PlayTone(Machine& machine, int16_t frequency_hz, float duration_ticks);
// Silences a tone that is still sounding (the end of the program).
void StopTone(Machine& machine);

}  // namespace platform
