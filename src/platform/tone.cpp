#include "platform/tone.h"

#include <cmath>
#include <cstdio>

#include "platform/machine.h"

namespace platform {

void PlayTone(Machine& machine, int16_t frequency_hz, float duration_ticks) {
  Host& host = machine.host;
  if (host.NowMs() < machine.tone.ends_at_ms) {
    host.WaitUntilMs(machine.tone.ends_at_ms);
  }
  const double duration_ms = std::max(0.0, static_cast<double>(duration_ticks)) * kMsPerClockTick;
  machine.tone.ends_at_ms = host.NowMs() + static_cast<uint64_t>(std::ceil(duration_ms));
  char event[64];
  std::snprintf(event, sizeof event, "tone %d %g", frequency_hz,
                static_cast<double>(duration_ticks));
  host.Trace(event);
  host.StartTone(frequency_hz, duration_ticks);
}

void StopTone(Machine& machine) {
  machine.host.StopTone();
  machine.tone.ends_at_ms = 0;
}

}  // namespace platform
