#include "platform/sdl/tone_player.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/tone.h"
#include "square_wave.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;

// SDL's disk audio driver writes what the device plays to a file, in the format the player asked
// for: signed 16-bit mono at 48 kHz.
constexpr double kRateHz = 48000;

class TonePlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() / ("tone_player_test_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    samples_path_ = folder_ / "samples.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", samples_path_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    fs::remove_all(folder_);
  }

  std::vector<int16_t> Samples() const {
    std::ifstream file(samples_path_, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

  fs::path folder_;
  fs::path samples_path_;
};

TEST_F(TonePlayerTest, TheFullFieldToneIsA2000HzSquareWaveOfAbout27_5Ms) {
  {
    TonePlayer player;
    player.Start(2000, 0.5 * kMsPerClockTick, 0);
    ASSERT_TRUE(player.DeviceOpen());
    // The disk driver plays in real time; let it write the tone and some silence after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }  // closing the device writes out the file
  const std::vector<int16_t> samples = Samples();
  const SquareWave wave = MeasureSquareWave(samples, kRateHz);
  ASSERT_TRUE(wave.found) << "the file holds only silence";
  EXPECT_NEAR(wave.duration_ms, 27.5, 0.5);
  EXPECT_NEAR(wave.frequency_hz, 2000, 40);
  ASSERT_FALSE(wave.half_periods.empty());
  for (size_t i = 0; i < wave.half_periods.size(); ++i) {
    EXPECT_EQ(wave.half_periods[i], 12) << "half period " << i + 1;
  }
  // Every sample of the tone is sounding (no gaps), and it starts and ends softly.
  for (size_t i = wave.first; i <= wave.last; ++i) {
    ASSERT_NE(samples[i], 0) << "sample " << i - wave.first << " of the tone";
  }
  const int peak = std::abs(samples[wave.first + 600]);
  EXPECT_LT(std::abs(samples[wave.first]), peak / 4);
  EXPECT_LT(std::abs(samples[wave.last]), peak / 4);
}

TEST_F(TonePlayerTest, TheDeviceOpensForTheFirstToneAndClosesASecondAfterTheLast) {
  TonePlayer player;
  EXPECT_FALSE(player.DeviceOpen());
  EXPECT_FALSE(player.CloseDueMs().has_value());
  player.Start(2000, 27.5, 1000);
  ASSERT_TRUE(player.DeviceOpen());
  // The tone ends at 1028 ms (rounded up); the device stays open a second past that.
  ASSERT_TRUE(player.CloseDueMs().has_value());
  EXPECT_EQ(*player.CloseDueMs(), 2028u);
  player.CloseIfIdle(2027);
  EXPECT_TRUE(player.DeviceOpen());
  player.CloseIfIdle(2028);
  EXPECT_FALSE(player.DeviceOpen());
  EXPECT_FALSE(player.CloseDueMs().has_value());
  player.Start(1000, 10, 5000);  // opened again for the next tone
  EXPECT_TRUE(player.DeviceOpen());
}

TEST_F(TonePlayerTest, WithoutAnAudioDeviceTonesAreSkippedSilently) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  TonePlayer player;
  player.Start(2000, 27.5, 0);
  player.Start(2000, 27.5, 100);
  player.Stop();
  EXPECT_FALSE(player.DeviceOpen());
  EXPECT_FALSE(player.CloseDueMs().has_value());
}

}  // namespace
}  // namespace platform::sdl
