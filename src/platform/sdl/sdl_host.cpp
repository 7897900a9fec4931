#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <thread>

#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/quit_signals.h"
#include "platform/sdl/screen.h"
#include "platform/sdl/tone_player.h"

namespace platform::sdl {
namespace {

// Longest sleep between two looks at the clock while nothing happens. Input and signals wake the
// wait at once; this only bounds how late the idle sound device is closed.
constexpr int kMaxIdleWaitMs = 1000;
// The report's pause before it drops the keys typed so far and waits for a new one.
constexpr uint64_t kReportPauseMs = 250;

uint16_t ButtonBit(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return kLeftButton;
    case SDL_BUTTON_RIGHT:
      return kRightButton;
    case SDL_BUTTON_MIDDLE:
      return kMiddleButton;
    default:
      return 0;
  }
}

bool IsModifierOnly(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
      return true;
    default:
      return false;
  }
}

bool IsAltEnter(const SDL_KeyboardEvent& key) {
  return (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) &&
         (key.keysym.mod & KMOD_ALT);
}

}  // namespace

SdlHost::SdlHost()
    : signals_(std::make_unique<QuitSignals>()),
      tone_(std::make_unique<TonePlayer>()),
      start_(std::chrono::steady_clock::now()) {}

SdlHost::~SdlHost() {
  signals_->SetEventsReady(false);
  tone_.reset();
  screen_.reset();
  SDL_Quit();
}

bool SdlHost::EnterGraphicsMode() {
  // The window surface path: the picture goes straight into the window's pixels, with no GL
  // renderer to start (tens of milliseconds) or to run each frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The click that brings the window to the front also presses what it lands on.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Ctrl+C and SIGTERM are watched by the host's own handler, which wakes the event wait.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Video brings the event queue; no joystick or sensor subsystems, which wake the process
  // periodically.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::cerr << "shortcut-wizard: no display: " << SDL_GetError() << '\n';
    return false;
  }
  std::string error;
  screen_ = Screen::Open(error);
  if (!screen_) {
    std::cerr << "shortcut-wizard: no window: " << error << '\n';
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  signals_->SetEventsReady(true);
  return true;
}

void SdlHost::LeaveGraphicsMode(Machine& machine) {
  (void)machine;
  signals_->SetEventsReady(false);
  tone_ = std::make_unique<TonePlayer>();
  screen_.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlHost::BeforeRequest(Machine& machine, Request request) {
  quit_requested_ = quit_requested_ || QuitSignals::Requested();
  if (screen_) {
    screen_->Present(machine.display.surface);
    TakeEvents(machine, 0);
    if (!quit_requested_ && NothingToTake(machine, request)) {
      TakeEvents(machine, IdleWaitMs());
    }
  }
  tone_->CloseIfIdle(NowMs());
  last_request_ = request;
  last_request_known_ = true;
  if (quit_requested_) {
    EndProgram(machine);
  }
}

// A loop that polls both the mouse and the keys takes from both queues, so it is left running
// while either holds something. A loop that polls only one kind (the entry field polls only keys,
// the button tracker only the mouse) would spin forever on what the other queue holds, so for it
// only its own queue counts.
bool SdlHost::NothingToTake(const Machine& machine, Request request) const {
  const bool mouse_empty = machine.mouse.pending.empty();
  const bool keys_empty = machine.keyboard.keys.empty();
  const bool interleaved = last_request_known_ && last_request_ != request;
  if (request == Request::kMouseStatus) {
    return mouse_empty && (!interleaved || keys_empty);
  }
  return keys_empty && (!interleaved || mouse_empty);
}

int SdlHost::IdleWaitMs() {
  int wait_ms = kMaxIdleWaitMs;
  if (const std::optional<uint64_t> due = tone_->CloseDueMs()) {
    const uint64_t now = NowMs();
    wait_ms = *due <= now ? 1 : static_cast<int>(std::min<uint64_t>(*due - now, wait_ms));
  }
  return wait_ms;
}

void SdlHost::TakeEvents(Machine& machine, int wait_ms) {
  SDL_Event event;
  if (wait_ms > 0) {
    if (!SDL_WaitEventTimeout(&event, wait_ms)) {
      return;
    }
    Handle(machine, event);
  }
  while (SDL_PollEvent(&event)) {
    Handle(machine, event);
  }
}

void SdlHost::Handle(Machine& machine, const SDL_Event& event) {
  auto queue_mouse = [&](Point at) {
    QueueMouseSample(machine, MouseSample{at.x, at.y, buttons_});
  };
  switch (event.type) {
    case SDL_QUIT:  // the window closed, or the signal watcher's wake-up
      quit_requested_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        quit_requested_ = true;
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && buttons_ != 0) {
        // The release may never reach this window; nothing is left held.
        buttons_ = 0;
        queue_mouse(screen_->GlobalPointer());
      } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
        // The last move seen inside may stop short of the edge the pointer crossed.
        queue_mouse(screen_->GlobalPointer());
      }
      screen_->HandleWindowEvent(event.window);
      break;
    case SDL_MOUSEMOTION:
      queue_mouse(screen_->MapPointer(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const uint16_t bit = ButtonBit(event.button.button);
      buttons_ = event.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit);
      queue_mouse(screen_->MapPointer(event.button.x, event.button.y));
      break;
    }
    case SDL_KEYDOWN:
      if (IsAltEnter(event.key)) {
        if (!event.key.repeat) {
          screen_->ToggleFullscreen();
        }
        break;
      }
      if (std::optional<Key> key = KeyFromKeyPress(event.key.keysym.sym, event.key.keysym.mod)) {
        machine.keyboard.keys.push_back(std::move(*key));
      }
      break;
    case SDL_TEXTINPUT:
      for (const char code : CodePage437FromUtf8(event.text.text)) {
        machine.keyboard.keys.push_back(CharacterKey(static_cast<uint8_t>(code)));
      }
      break;
    default:
      break;
  }
}

uint64_t SdlHost::NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start_)
                                   .count());
}

void SdlHost::WaitUntilMs(uint64_t ms) {
  const uint64_t now = NowMs();
  if (ms > now) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms - now));
  }
}

void SdlHost::StartTone(int frequency_hz, float duration_ticks) {
  tone_->Start(frequency_hz, std::max(0.0, static_cast<double>(duration_ticks)) * kMsPerClockTick,
               NowMs());
}

void SdlHost::StopTone() {
  tone_->Stop();
}

void SdlHost::SetPointerVisible(bool visible) {
  if (screen_) {
    screen_->SetPointerVisible(visible);
  }
}

void SdlHost::WriteReport(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
  if (screen_) {
    screen_->WriteConsole(bytes);
  }
}

bool SdlHost::IsConsole() {
  return screen_ != nullptr;
}

void SdlHost::WaitForAnyKey(Machine& machine) {
  if (!screen_) {
    return;
  }
  // A key already on its way when the report appeared is not taken as the answer to it.
  const uint64_t pause_ends = NowMs() + kReportPauseMs;
  SDL_Event event;
  for (uint64_t now = NowMs(); now < pause_ends && !quit_requested_; now = NowMs()) {
    if (SDL_WaitEventTimeout(&event, static_cast<int>(pause_ends - now))) {
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        quit_requested_ = true;
      } else if (event.type == SDL_WINDOWEVENT) {
        screen_->HandleWindowEvent(event.window);
      }
    }
  }
  machine.keyboard.keys.clear();
  machine.mouse.pending.clear();
  while (!quit_requested_) {
    if (!SDL_WaitEventTimeout(&event, IdleWaitMs())) {
      tone_->CloseIfIdle(NowMs());
      continue;
    }
    switch (event.type) {
      case SDL_KEYDOWN:
        if (IsAltEnter(event.key)) {
          screen_->ToggleFullscreen();
        } else if (!IsModifierOnly(event.key.keysym.sym)) {
          return;
        }
        break;
      case SDL_QUIT:
        quit_requested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          quit_requested_ = true;
        }
        screen_->HandleWindowEvent(event.window);
        break;
      default:
        break;
    }
  }
}

}  // namespace platform::sdl
