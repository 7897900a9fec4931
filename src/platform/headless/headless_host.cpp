#include "platform/headless/headless_host.h"

#include <cstdio>
#include <ostream>

#include "platform/headless/png_writer.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace platform::headless {

HeadlessHost::HeadlessHost(std::vector<ScriptStep> steps, HeadlessOptions options)
    : steps_(std::move(steps)), options_(std::move(options)) {}

bool HeadlessHost::EnterGraphicsMode() {
  return true;
}

void HeadlessHost::LeaveGraphicsMode(Machine& machine) {
  if (options_.keep_final_surface) {
    final_surface_ = std::make_unique<Surface>(machine.display.surface);
  }
  SaveShot(machine.display.surface, "final.png");
}

void HeadlessHost::BeforeRequest(Machine& machine, Request request) {
  (void)request;
  machine.keyboard.from_stdin = options_.stdin_keys;
  ++clock_ms_;
  while (next_step_ < steps_.size() && kStepMs * (next_step_ + 1) <= clock_ms_) {
    ApplyStep(machine, steps_[next_step_++]);
  }
  if (next_step_ == steps_.size() && machine.keyboard.keys.empty() &&
      clock_ms_ >= kStepMs * (steps_.size() + 1)) {
    throw ProgramEnd{EndKind::kScript, 0};
  }
}

void HeadlessHost::ApplyStep(Machine& machine, const ScriptStep& step) {
  using Kind = ScriptStep::Kind;
  MouseSample sample =
      machine.mouse.pending.empty() ? machine.mouse.state : machine.mouse.pending.back();
  switch (step.kind) {
    case Kind::kMove:
      sample.x = step.x;
      sample.y = step.y;
      QueueMouseSample(machine, sample);
      break;
    case Kind::kButtons:
      sample.buttons =
          step.down ? (sample.buttons | step.buttons) : (sample.buttons & ~step.buttons);
      QueueMouseSample(machine, sample);
      break;
    case Kind::kKey:
      if (!options_.stdin_keys) {
        machine.keyboard.keys.push_back(step.key);
      }
      break;
    case Kind::kShot:
      Trace("shot " + step.name);
      SaveShot(machine.display.surface, step.name);
      break;
    case Kind::kWait:
      break;
  }
}

void HeadlessHost::SaveShot(const Surface& surface, const std::string& name) {
  if (!options_.shots_dir) {
    return;
  }
  std::string error;
  if (!WritePng(*options_.shots_dir + "/" + name, surface, error)) {
    shot_errors_.push_back(error);
  }
}

void HeadlessHost::WaitUntilMs(uint64_t ms) {
  if (ms > clock_ms_) {
    clock_ms_ = ms;
  }
}

void HeadlessHost::StartTone(int frequency_hz, float duration_ticks) {
  (void)frequency_hz;
  (void)duration_ticks;
  ++tones_started_;
}

void HeadlessHost::WriteReport(std::string_view bytes) {
  if (options_.report != nullptr) {
    options_.report->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    options_.report->flush();
    return;
  }
  // Through stdio: the standard streams of <iostream> cost every start of the replay tool the
  // set-up of their locales, a tenth of a bare process's start-up.
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void HeadlessHost::Trace(std::string_view event) {
  if (options_.trace) {
    *options_.trace << clock_ms_ << ' ' << event << '\n';
  }
}

}  // namespace platform::headless
