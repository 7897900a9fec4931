// The scripted backend: input from a script on a virtual clock, the screen kept in memory and
// saved as PNG pictures, the events written to a trace.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/packed_steps.h"
#include "platform/headless/script_step.h"
#include "platform/host.h"
#include "platform/program_end.h"
#include "platform/screen/surface.h"

namespace platform::headless {

inline constexpr uint64_t kStepMs = 16;
// How long after the script's end a program that cannot end (a key it does not read) may run on.
inline constexpr uint64_t kStuckMs = 10'000;
// How the host ends the run when the script is over: files are left as they are, the trace's end
// line is "end script", and the exit status is 0.
inline constexpr ProgramEnd kScriptEnd{EndKind::kNormal, 0, "script"};

struct HeadlessOptions {
  std::optional<std::string> shots_dir;  // shots and final.png go here; none are saved without it
  std::ostream* trace = nullptr;         // one line per event, "MS EVENT ARGS", flushed each
  std::string trace_name;                // the trace's file, named when it cannot be written
  std::ostream* report = nullptr;        // the run-time error report; standard output when null
  bool stdin_keys = false;  // keys from standard input, one byte a poll, instead of the script
  // Keep a copy of the screen as the run left it, for FinalSurface. Off by default: the copy
  // touches 300 KB of new memory, a tenth of the replay tool's start-up.
  bool keep_final_surface = false;
  // Move the clock past the passes of a program that polls in a loop while nothing is due, as
  // if it had run them: see SkipIdlePasses. Off by default, so that a test that counts its own
  // requests sees the clock advance 1 ms for each.
  bool skip_idle_passes = false;
};

// The virtual clock starts at 0 and advances 1 ms before every mouse status request and keyboard
// poll. Slot k (from 1) of the script takes effect at 16 * k ms, before the first request answered
// at or after that time; most steps take one slot, `type` one a character and `wait N` N. The
// driver's state is the one the steps have set by then: nothing is queued for the mouse. Once
// every slot has run and the key queue is empty, the first request at or after 16 * (slots + 1) ms
// ends the program. If keys are still queued kStuckMs later, the program is stuck (it reads no
// key, say with the button held on a push button): the run ends and Failures() says what was
// left. A shot that cannot be saved ends the run too, with its reason in Failures(); a trace
// that cannot be written is noted there, and the run goes on.
class HeadlessHost : public Host {
 public:
  HeadlessHost(PackedSteps steps, HeadlessOptions options);
  // The position in the steps is kept as a reader of them: never copied or moved.
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  bool EnterGraphicsMode() override;
  void LeaveGraphicsMode(Machine& machine) override;
  void BeforeRequest(Machine& machine, Request request) override;
  uint64_t NowMs() override;
  void WaitUntilMs(uint64_t ms) override;
  void StartTone(int frequency_hz, float duration_ticks) override;
  void StopTone() override {}
  void SetPointerVisible(bool visible) override;
  void WriteReport(std::string_view bytes) override;
  bool IsConsole() override { return false; }
  void WaitForAnyKey(Machine& machine) override { (void)machine; }
  void Trace(std::string_view event) override;

  // The screen as the run left it, with keep_final_surface; null before the run ends, or without.
  const Surface* FinalSurface() const { return final_surface_.get(); }
  bool PointerVisible() const { return pointer_visible_; }
  int TonesStarted() const { return tones_started_; }
  // How many mouse status requests and keyboard polls the host has answered.
  uint64_t RequestsAnswered() const { return requests_answered_; }
  // Why the run failed although the program did not (a shot not saved, a stuck program), one
  // line each; empty after a good run.
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  // Runs the slots that are due, in order.
  void RunDueSlots(Machine& machine);
  // Makes step_ the step at the script's position; false once every step has run.
  bool LoadStep();
  // While nothing is due, a program polls in a loop whose passes are all alike: the same
  // requests, the same answers, nothing drawn or traced. Once the requests since the last thing
  // that happened (a slot run, a drawing, a trace line, a tone, a look at the clock) have
  // repeated a whole kPassWindow ms over, the clock moves on by whole windows to just before the
  // next slot that does something (or the script's end, or the stuck program's end). Every pass
  // of up to 8 requests fits a whole number of times in a window, so the requests that follow
  // fall at the same points of the program's pass, at the same times, as they would have.
  void SkipIdlePasses(const Machine& machine, Request request);
  // The time at which the next slot that does something falls due, or the run ends.
  uint64_t NextEventMs();
  // Something the program can see or shows happened: idle passes are counted again.
  void Disturbed() { disturbed_ = true; }
  // The time of the slot after the script's last: a program still running then has used it up.
  uint64_t ScriptEndMs() const { return kStepMs * (total_slots_ + 1); }
  // Throws kScriptEnd once every slot has run and the keys are read, or when the program is stuck.
  void EndIfScriptIsOver(const Machine& machine);
  void ApplySlot(Machine& machine, const ScriptStep& step, uint64_t slot);
  // Saves the picture; returns false, noting why, when it cannot.
  bool SaveShot(const Surface& surface, const std::string& name);
  std::string WhatIsLeft(const Machine& machine) const;
  // Puts the oldest key that is due but not yet queued into the program's queue, when that is
  // empty: the program takes keys one a poll, so one queued at a time gives it the same keys at
  // the same polls.
  void QueueOneDueKey(Machine& machine);
  // Keys due but not yet queued.
  uint64_t KeysDue() const;

  // The keys of `key` and `type` steps that have fallen due and are not yet queued: a whole `type`
  // line held as its text, not key by key, whatever the program leaves unread. A run keeps to the
  // text of the step while that runs (step_'s), and takes it over when the step ends.
  struct DueKeys {
    std::string kept;      // the text once the step is over, or a `key` step's key
    bool in_step = false;  // the text is still step_'s
    bool one_key = false;  // a `key` step: the whole text is one key
    size_t next = 0;       // the first character not yet queued
    size_t due = 0;        // the characters due so far
  };
  const std::string& TextOf(const DueKeys& keys) const {
    return keys.in_step ? step_.text : keys.kept;
  }

  // lcm(1, ..., 8): a whole number of passes of any loop of up to 8 requests.
  static constexpr uint64_t kPassWindow = 840;

  PackedSteps steps_;
  PackedSteps::Reader reader_;
  ScriptStep step_;  // the step at the script's position, when step_loaded_
  bool step_loaded_ = false;
  HeadlessOptions options_;
  uint64_t total_slots_ = 0;
  uint64_t clock_ms_ = 0;
  uint64_t slot_in_step_ = 0;  // slots of step_ already run
  uint64_t slots_run_ = 0;
  uint64_t requests_answered_ = 0;
  // The idle passes: whether something happened since the last request, the requests since then
  // (their kinds, the last kPassWindow of them), and how many in a row were of the kind of the
  // one kPassWindow before.
  bool disturbed_ = true;
  uint64_t quiet_requests_ = 0;
  uint64_t repeated_requests_ = 0;
  std::vector<Request> recent_requests_ = std::vector<Request>(kPassWindow);
  Rect last_changed_;
  std::optional<uint64_t> next_busy_slot_;  // the next slot that does something, once known
  bool trace_failed_ = false;
  std::unique_ptr<Surface> final_surface_;
  bool pointer_visible_ = false;
  int tones_started_ = 0;
  std::vector<std::string> failures_;
  std::deque<DueKeys> due_keys_;
};

}  // namespace platform::headless
