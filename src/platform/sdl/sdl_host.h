// The desktop backend: the screen in a window, input from the window, the tone through the sound
// device. SDL stays behind this header, so a program that makes the host includes none of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/host.h"
#include "platform/real_clock.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/window_mouse.h"

union SDL_Event;

namespace platform {
class Surface;
}

namespace platform::sdl {

class QuitSignals;
class Window;
class TonePlayer;

class SdlHost : public Host {
 public:
  SdlHost();
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;
  ~SdlHost() override;

  bool EnterGraphicsMode() override;
  void LeaveGraphicsMode(Machine& machine) override;
  // Shows what changed and takes the window's input; when the program keeps polling with nothing
  // new, sleeps until the next input. Closing the window, Ctrl+C and SIGTERM end the
  // program here as "Cancel" does.
  void BeforeRequest(Machine& machine, Request request) override;
  uint64_t NowMs() override;
  void WaitUntilMs(uint64_t ms) override;
  void StartTone(int frequency_hz, float duration_ticks) override;
  void StopTone() override;
  void SetPointerVisible(bool visible) override;
  // Over the screen from its top left while the window is open; nowhere else.
  void WriteReport(std::string_view bytes) override;
  // The window is the console: the report waits for a key there.
  bool IsConsole() override;
  void WaitForAnyKey(Machine& machine) override;

  // The signal, SIGINT or SIGTERM, on which the host ended the run as "Cancel" does; 0 when none
  // did. The program ends itself by it once everything is put back, so that the shell sees it.
  int EndingSignal() const { return ending_signal_; }
  // Whether EnterGraphicsMode found no display or window and said so on stderr already.
  bool DisplayMissing() const { return display_missing_; }

 private:
  // Takes every event that is waiting; with `wait_ms` > 0 first waits that long for one. Returns
  // whether there was any.
  bool TakeEvents(Machine& machine, int wait_ms);
  void Handle(Machine& machine, const SDL_Event& event);
  // Ctrl+V or Shift+Insert: the clipboard's first line into the key queue, as typed keys.
  void Paste(Machine& machine);
  // An event while the report waits: true for the key that answers it.
  bool TakeReportEvent(const SDL_Event& event);
  int IdleWaitMs();

  std::unique_ptr<QuitSignals> signals_;
  // The run's screen, as last seen by a poll: the report shows its latest drawing first.
  Surface* surface_ = nullptr;
  std::unique_ptr<Window> window_;
  std::optional<EventWait> wait_;  // for the window, while it is open
  std::unique_ptr<TonePlayer> tone_;
  RealClock clock_;
  WindowMouse mouse_;
  bool quit_requested_ = false;
  bool display_missing_ = false;
  int ending_signal_ = 0;
  int idle_requests_ = 0;  // requests in a row that found nothing new
};

}  // namespace platform::sdl
