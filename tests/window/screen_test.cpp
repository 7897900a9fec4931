// The two ways the picture reaches the window, each checked on the X server's screen: the window
// surface that X11 offers, and the streaming texture used where a window surface is refused.
#include "platform/sdl/window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "picture.h"
#include "test_palette.h"
#include "x_screen.h"

namespace platform::sdl {

// Found by argument-dependent lookup, so it lives beside Presentation.
void PrintTo(Presentation path, std::ostream* out) {
  *out << (path == Presentation::kTexture ? "texture" : "window surface");
}

namespace {

constexpr int kWaitSeconds = 10;

RgbPicture Expected(const Surface& surface) {
  RgbPicture picture{kScreenWidth, kScreenHeight, {}};
  picture.rgb.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight * 3);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      picture.Set(x, y, kPictureColours[surface.At(x, y)]);
    }
  }
  return picture;
}

class ScreenPath : public testing::TestWithParam<Presentation> {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The texture goes through SDL's own software renderer: the GL drivers leave allocations
    // behind when they are unloaded, which the sanitizer build's leak check cannot tell apart
    // from the program's. The texture path's code is the same for every renderer.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::string error;
    window_ = Window::Open(error, GetParam());
    ASSERT_TRUE(window_) << error;
    const std::optional<::Window> window =
        x_.FindShownWindow(::getpid(), SecondsFromNow(kWaitSeconds));
    ASSERT_TRUE(window.has_value());
    x_window_ = *window;
  }
  void TearDown() override {
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }

  // The window shows the picture, once the window events (exposure) have been taken.
  void ExpectWindowShows(const RgbPicture& expected) {
    std::string difference;
    const Deadline deadline = SecondsFromNow(kWaitSeconds);
    do {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) {
          window_->HandleWindowEvent(event.window);
        }
      }
      difference = FirstDifference(x_.Grab(x_.Place(x_window_)), expected);
      if (difference.empty()) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    ADD_FAILURE() << difference;
  }

  XScreen x_{std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ""};
  std::unique_ptr<Window> window_;
  ::Window x_window_ = None;
};

TEST_P(ScreenPath, ShowsTheSurfaceAndThenOnlyWhatChanged) {
  EXPECT_EQ(window_->Path(), GetParam());
  Surface surface;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      surface.Set(x, y, static_cast<uint8_t>((x / 8 + y / 8 * 3) % 16));
    }
  }
  EXPECT_TRUE(window_->Present(surface));
  ExpectWindowShows(Expected(surface));
  EXPECT_FALSE(window_->Present(surface)) << "nothing changed, yet something was sent";

  for (int y = 100; y <= 140; ++y) {
    surface.FillRow(200, 450, y, 14);
  }
  surface.Set(639, 479, 9);
  EXPECT_TRUE(window_->Present(surface));
  ExpectWindowShows(Expected(surface));

  // The report is drawn over the picture as a text console.
  window_->WriteConsole("\r\nFile not found");
  RgbPicture with_report = Expected(surface);
  DrawConsoleText(with_report, "\r\nFile not found");
  ExpectWindowShows(with_report);
}

INSTANTIATE_TEST_SUITE_P(Paths, ScreenPath,
                         testing::Values(Presentation::kWindowSurface, Presentation::kTexture),
                         [](const testing::TestParamInfo<Presentation>& param) {
                           return param.param == Presentation::kTexture ? "Texture"
                                                                        : "WindowSurface";
                         });

}  // namespace
}  // namespace platform::sdl
