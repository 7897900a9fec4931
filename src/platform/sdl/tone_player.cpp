#include "platform/sdl/tone_player.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace platform::sdl {
namespace {

constexpr int kRequestedRateHz = 48000;
constexpr Uint16 kBufferSamples = 512;  // about 11 ms: a tone starts promptly
constexpr int16_t kAmplitude = 6000;    // a quarter of full scale: a beep, not a blast
constexpr double kRampMs = 1.0;         // fades in and out so the tone does not click
constexpr uint64_t kIdleCloseMs = 1000;

}  // namespace

TonePlayer::~TonePlayer() {
  Close();
  if (audio_initialised_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool TonePlayer::Open() {
  if (device_ != 0) {
    return true;
  }
  if (unavailable_) {
    return false;
  }
  if (!audio_initialised_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      unavailable_ = true;
      return false;
    }
    audio_initialised_ = true;
  }
  // ALSA lists every card it has. With none, opening its default device only fails after the
  // library has written eight lines of complaints to stderr: no card, no attempt.
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver != nullptr && std::string_view(driver) == "alsa" && SDL_GetNumAudioDevices(0) == 0) {
    unavailable_ = true;
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kRequestedRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &TonePlayer::Fill;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    // No device now is taken as no device for the run: trying again at every keystroke of a full
    // field would only stall the typing.
    unavailable_ = true;
    return false;
  }
  rate_hz_ = obtained.freq;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void TonePlayer::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
}

void TonePlayer::Start(int frequency_hz, double duration_ms, uint64_t now_ms) {
  if (!Open()) {
    return;
  }
  SDL_LockAudioDevice(device_);
  tone_samples_ = std::llround(duration_ms * rate_hz_ / 1000.0);
  position_ = 0;
  frequency_hz_ = std::max(frequency_hz, 0);
  SDL_UnlockAudioDevice(device_);
  ends_at_ms_ = now_ms + static_cast<uint64_t>(std::ceil(duration_ms));
}

void TonePlayer::Stop() {
  if (device_ == 0) {
    return;
  }
  SDL_LockAudioDevice(device_);
  tone_samples_ = 0;
  position_ = 0;
  SDL_UnlockAudioDevice(device_);
}

void TonePlayer::CloseIfIdle(uint64_t now_ms) {
  if (device_ != 0 && now_ms >= ends_at_ms_ + kIdleCloseMs) {
    Close();
  }
}

std::optional<uint64_t> TonePlayer::CloseDueMs() const {
  if (device_ == 0) {
    return std::nullopt;
  }
  return ends_at_ms_ + kIdleCloseMs;
}

void TonePlayer::Fill(void* player, Uint8* stream, int length_bytes) {
  auto& self = *static_cast<TonePlayer*>(player);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const int count = length_bytes / static_cast<int>(sizeof(int16_t));
  const double ramp_samples = std::max(1.0, kRampMs * self.rate_hz_ / 1000.0);
  for (int i = 0; i < count; ++i) {
    if (self.position_ >= self.tone_samples_) {
      samples[i] = 0;
      continue;
    }
    const int64_t k = self.position_++;
    // Whole-number arithmetic keeps every half period the same length: at 2000 Hz and 48 kHz,
    // 12 samples high and 12 low.
    const bool high = (k * 2 * self.frequency_hz_ / self.rate_hz_) % 2 == 0;
    const double fade = std::min({1.0, static_cast<double>(k + 1) / ramp_samples,
                                  static_cast<double>(self.tone_samples_ - k) / ramp_samples});
    samples[i] = static_cast<int16_t>(std::lround((high ? kAmplitude : -kAmplitude) * fade));
  }
}

}  // namespace platform::sdl
