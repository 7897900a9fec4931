// Measures a tone in raw 16-bit samples: where it sounds, how long, at what frequency.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

struct SquareWave {
  bool found = false;
  size_t first = 0, last = 0;  // the first and last sounding sample
  double duration_ms = 0;
  double frequency_hz = 0;        // from the number of half periods (runs of one sign)
  std::vector<int> half_periods;  // lengths of the runs between the first and last change of sign
};

inline SquareWave MeasureSquareWave(const std::vector<int16_t>& samples, double rate_hz) {
  SquareWave wave;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) {
      if (!wave.found) {
        wave.first = i;
      }
      wave.found = true;
      wave.last = i;
    }
  }
  if (!wave.found) {
    return wave;
  }
  wave.duration_ms = static_cast<double>(wave.last - wave.first + 1) * 1000.0 / rate_hz;
  int runs = 1;
  int run = 1;
  bool first_run = true;
  for (size_t i = wave.first + 1; i <= wave.last; ++i) {
    if ((samples[i] > 0) != (samples[i - 1] > 0)) {
      ++runs;
      if (!first_run) {
        wave.half_periods.push_back(run);
      }
      first_run = false;
      run = 0;
    }
    ++run;
  }
  wave.frequency_hz = runs / 2.0 / (wave.duration_ms / 1000.0);
  return wave;
}
