// The scripted backend: input from a script on a virtual clock, the screen kept in memory and
// saved as PNG pictures, the events written to a trace.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/host.h"
#include "platform/surface.h"

namespace platform::headless {

inline constexpr uint64_t kStepMs = 16;

struct HeadlessOptions {
  std::optional<std::string> shots_dir;  // shots and final.png go here; none are saved without it
  std::ostream* trace = nullptr;         // one line per event, "MS EVENT ARGS"
  std::ostream* report = nullptr;        // the run-time error report; standard output when null
  bool stdin_keys = false;               // keys from standard input instead of the script
  // Keep a copy of the screen as the run left it, for FinalSurface. Off by default: the copy
  // touches 300 KB of new memory, a tenth of the replay tool's start-up.
  bool keep_final_surface = false;
};

// The virtual clock starts at 0 and advances 1 ms before every mouse status request and keyboard
// poll. Step k (from 1) takes effect at 16 * k ms, before the first request answered at or after
// that time. Once every step has run and the key queue is empty, the first request at or after
// 16 * (steps + 1) ms ends the program.
class HeadlessHost : public Host {
 public:
  HeadlessHost(std::vector<ScriptStep> steps, HeadlessOptions options);

  bool EnterGraphicsMode() override;
  void LeaveGraphicsMode(Machine& machine) override;
  void BeforeRequest(Machine& machine, Request request) override;
  uint64_t NowMs() override { return clock_ms_; }
  void WaitUntilMs(uint64_t ms) override;
  void StartTone(int frequency_hz, float duration_ticks) override;
  void StopTone() override {}
  void SetPointerVisible(bool visible) override { pointer_visible_ = visible; }
  void WriteReport(std::string_view bytes) override;
  bool IsConsole() override { return false; }
  void WaitForAnyKey(Machine& machine) override { (void)machine; }
  void Trace(std::string_view event) override;

  // The screen as the run left it, with keep_final_surface; null before the run ends, or without.
  const Surface* FinalSurface() const { return final_surface_.get(); }
  bool PointerVisible() const { return pointer_visible_; }
  int TonesStarted() const { return tones_started_; }
  // Shots that could not be saved, with their reasons.
  const std::vector<std::string>& ShotErrors() const { return shot_errors_; }

 private:
  void ApplyStep(Machine& machine, const ScriptStep& step);
  void SaveShot(const Surface& surface, const std::string& name);

  std::vector<ScriptStep> steps_;
  HeadlessOptions options_;
  uint64_t clock_ms_ = 0;
  size_t next_step_ = 0;
  std::unique_ptr<Surface> final_surface_;
  bool pointer_visible_ = false;
  int tones_started_ = 0;
  std::vector<std::string> shot_errors_;
};

}  // namespace platform::headless
