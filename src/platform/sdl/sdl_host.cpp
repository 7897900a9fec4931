#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/display_variables.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/quit_signals.h"
#include "platform/sdl/tone_player.h"
#include "platform/sdl/window.h"

namespace platform::sdl {
namespace {

// A program that is working polls a few times in a row without anything new (a press is taken,
// then the hit tests read the position again, then the button tracker starts); only one that keeps
// polling with nothing to take and nothing drawn is waiting for input, and then the host sleeps
// until the next event instead of letting it spin. A loop that polls only one kind of input (the
// entry field reads only keys) counts as idle whatever the other queue holds.
constexpr int kIdleRequestsBeforeWait = 32;
// Longest sleep while nothing happens. Input and signals wake the wait at once, and an open sound
// device sets its own closing time; nothing else needs the clock. Every wake-up costs a little
// processor time, so it is as long as SDL allows: its event pump keeps the screen saver away with
// a nudge every 30 s.
constexpr int kMaxIdleWaitMs = 30000;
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

// The variable by which a driver finds its display. A driver whose variable is unset or empty is
// not tried: it has nothing to connect to, and the Wayland library would complain on stderr about
// XDG_RUNTIME_DIR on the way.
const char* DisplayVariable(const std::string& driver) {
  if (driver == "x11") {
    return "DISPLAY";
  }
  if (driver == "wayland") {
    return "WAYLAND_DISPLAY";
  }
  return nullptr;
}

// Video brings the event queue; no joystick or sensor subsystems, which wake the process
// periodically. SDL falls back to drivers that show nothing (offscreen, dummy) when there is no
// display, and a wizard in an invisible window would wait forever: those count only when asked
// for by name.
bool InitVideo(std::string& reason) {
  if (const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      return true;
    }
    reason = std::string("SDL_VIDEODRIVER=\"") + asked + "\": " + SDL_GetError();
    return false;
  }
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") {
      continue;
    }
    if (const char* variable = DisplayVariable(name);
        variable != nullptr && !IsSetAndNotEmpty(variable)) {
      continue;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      return true;
    }
    reason += (reason.empty() ? "" : "; ") + name + ": " + SDL_GetError();
  }
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  return false;
}

}  // namespace

SdlHost::SdlHost()
    : signals_(std::make_unique<QuitSignals>()), tone_(std::make_unique<TonePlayer>()) {}

SdlHost::~SdlHost() {
  tone_.reset();
  window_.reset();
  SDL_Quit();
}

bool SdlHost::EnterGraphicsMode() {
  // The window surface path: the picture goes straight into the window's pixels, with no GL
  // renderer to start (tens of milliseconds) or to run each frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The click that brings the window to the front also presses what it lands on.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Ctrl+C and SIGTERM are watched by the host's own handler, whose pipe wakes the event wait.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::string reason;
  if (!InitVideo(reason)) {
    display_missing_ = true;
    std::cerr << NoDisplayLine(reason) << '\n';
    return false;
  }
  std::string error;
  window_ = Window::Open(error);
  if (!window_) {
    display_missing_ = true;
    std::cerr << "shortcut-wizard: no window: " << error << '\n';
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  wait_.emplace(window_->WindowId());
  return true;
}

void SdlHost::LeaveGraphicsMode(Machine& machine) {
  (void)machine;
  surface_ = nullptr;
  tone_ = std::make_unique<TonePlayer>();
  wait_.reset();
  window_.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlHost::BeforeRequest(Machine& machine, Request request) {
  const uint64_t asked_ms = NowMs();
  // Closing the idle sound device can take a while: it is done before the input is taken, so that
  // it never makes a click look older than it is at the next status request.
  tone_->CloseIfIdle(asked_ms);
  quit_requested_ = quit_requested_ || QuitSignals::Requested();
  surface_ = &machine.display.surface;
  if (window_) {
    const bool shown = window_->Present(machine.display.surface);
    const bool events = TakeEvents(machine, 0);
    const bool something_to_take =
        request == Request::kMouseStatus ? mouse_.Changed() : !machine.keyboard.keys.empty();
    idle_requests_ = shown || events || something_to_take ? 0 : idle_requests_ + 1;
    if (!quit_requested_ && idle_requests_ >= kIdleRequestsBeforeWait &&
        TakeEvents(machine, IdleWaitMs())) {
      idle_requests_ = 0;  // the program has work again: no more sleeping until it is done
    }
  }
  if (quit_requested_) {
    ending_signal_ = QuitSignals::Received();
    EndProgram(machine);
  }
  if (request == Request::kMouseStatus) {
    machine.mouse.state = mouse_.Status(asked_ms);
  }
}

int SdlHost::IdleWaitMs() {
  int wait_ms = kMaxIdleWaitMs;
  if (const std::optional<uint64_t> due = tone_->CloseDueMs()) {
    const uint64_t now = NowMs();
    wait_ms = *due <= now ? 1 : static_cast<int>(std::min<uint64_t>(*due - now, wait_ms));
  }
  return wait_ms;
}

bool SdlHost::TakeEvents(Machine& machine, int wait_ms) {
  if (wait_ms > 0) {
    wait_->Wait(wait_ms, signals_->WakeFd());
  }
  bool any = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    Handle(machine, event);
    any = true;
  }
  quit_requested_ = quit_requested_ || QuitSignals::Requested();
  return any;
}

void SdlHost::Handle(Machine& machine, const SDL_Event& event) {
  switch (ActionOf(event)) {
    case EventAction::kQuit:
      quit_requested_ = true;
      break;
    case EventAction::kToggleFullscreen:
      window_->ToggleFullscreen();
      return;
    case EventAction::kIgnore:
      return;
    case EventAction::kModifierPress:
    case EventAction::kKeyPress:
      if (IsPasteKeyPress(event.key.keysym.sym, event.key.keysym.mod)) {
        Paste(machine);
        return;
      }
      if (std::optional<Key> key = KeyFromKeyPress(event.key.keysym.sym, event.key.keysym.mod)) {
        machine.keyboard.keys.push_back(std::move(*key));
      }
      return;
    case EventAction::kNone:
      break;
  }
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        mouse_.ReleaseAll(window_->GlobalPointer());
      } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
        // The last move seen inside may stop short of the edge the pointer crossed.
        mouse_.Move(window_->GlobalPointer());
      }
      window_->HandleWindowEvent(event.window);
      break;
    case SDL_MOUSEMOTION:
      mouse_.Move(window_->MapPointer(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouse_.Button(ButtonBit(event.button.button), event.type == SDL_MOUSEBUTTONDOWN,
                    window_->MapPointer(event.button.x, event.button.y), NowMs());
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

void SdlHost::Paste(Machine& machine) {
  // Outside an entry the page passes over the keys, as over any typed text.
  char* text = SDL_GetClipboardText();  // an empty text when there is none
  if (text != nullptr) {
    QueuePaste(machine.keyboard, PasteCodes(text));
    SDL_free(text);
  }
}

uint64_t SdlHost::NowMs() {
  return clock_.NowMs();
}

void SdlHost::WaitUntilMs(uint64_t ms) {
  clock_.WaitUntilMs(ms);
}

void SdlHost::StartTone(int frequency_hz, float duration_ticks) {
  tone_->Start(frequency_hz, std::max(0.0, static_cast<double>(duration_ticks)) * kMsPerClockTick,
               NowMs());
}

void SdlHost::StopTone() {
  tone_->Stop();
}

void SdlHost::SetPointerVisible(bool visible) {
  if (window_) {
    window_->SetPointerVisible(visible);
  }
}

void SdlHost::WriteReport(std::string_view bytes) {
  if (window_) {
    // The report goes over the last drawing, which no poll has shown yet.
    if (surface_) {
      window_->Present(*surface_);
    }
    window_->WriteConsole(bytes);
  }
}

bool SdlHost::IsConsole() {
  return window_ != nullptr;
}

void SdlHost::WaitForAnyKey(Machine& machine) {
  if (!window_) {
    return;
  }
  // A key already on its way when the report appeared is not taken as the answer to it.
  SDL_Event event;
  const uint64_t pause_ends = NowMs() + kReportPauseMs;
  for (uint64_t now = NowMs(); now < pause_ends && !quit_requested_; now = NowMs()) {
    wait_->Wait(static_cast<int>(pause_ends - now), signals_->WakeFd());
    while (SDL_PollEvent(&event)) {
      TakeReportEvent(event);
    }
    quit_requested_ = quit_requested_ || QuitSignals::Requested();
  }
  machine.keyboard.keys.clear();
  while (!quit_requested_) {
    wait_->Wait(IdleWaitMs(), signals_->WakeFd());
    tone_->CloseIfIdle(NowMs());
    while (SDL_PollEvent(&event)) {
      if (TakeReportEvent(event)) {
        return;
      }
    }
    quit_requested_ = quit_requested_ || QuitSignals::Requested();
  }
}

bool SdlHost::TakeReportEvent(const SDL_Event& event) {
  switch (ActionOf(event)) {
    case EventAction::kQuit:
      quit_requested_ = true;
      break;
    case EventAction::kToggleFullscreen:
      window_->ToggleFullscreen();
      return false;
    case EventAction::kIgnore:
    case EventAction::kModifierPress:
      return false;
    case EventAction::kKeyPress:
      return true;
    case EventAction::kNone:
      break;
  }
  if (event.type == SDL_WINDOWEVENT) {
    window_->HandleWindowEvent(event.window);
  }
  return false;
}

}  // namespace platform::sdl
