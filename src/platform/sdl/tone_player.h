// The tone through SDL audio: a square wave with short ramps, on a device that is opened for the
// first tone and closed again after a second without one, since an open device costs CPU even
// when silent. Without an audio device every tone is skipped silently.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace platform::sdl {

class TonePlayer {
 public:
  TonePlayer() = default;
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;
  ~TonePlayer();

  // Starts a tone now (a tone still sounding is cut off) and returns at once.
  void Start(int frequency_hz, double duration_ms, uint64_t now_ms);
  // Silences a tone that is still sounding.
  void Stop();
  // Closes the device once a second has passed since the last tone ended.
  void CloseIfIdle(uint64_t now_ms);
  // When CloseIfIdle has work to do, while the device is open.
  std::optional<uint64_t> CloseDueMs() const;

  bool DeviceOpen() const { return device_ != 0; }

 private:
  static void Fill(void* player, Uint8* stream, int length_bytes);
  bool Open();
  void Close();

  SDL_AudioDeviceID device_ = 0;
  bool audio_initialised_ = false;
  bool unavailable_ = false;
  int rate_hz_ = 0;
  uint64_t ends_at_ms_ = 0;

  // Shared with the audio thread, under the device's lock.
  int64_t tone_samples_ = 0;  // length of the current tone
  int64_t position_ = 0;      // samples of it already played
  int64_t frequency_hz_ = 0;
};

}  // namespace platform::sdl
