#include "platform/headless/headless_host.h"

#include <algorithm>
#include <iostream>

#include "platform/headless/png_writer.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace platform::headless {

HeadlessHost::HeadlessHost(std::vector<ScriptStep> steps, HeadlessOptions options)
    : steps_(std::move(steps)), options_(std::move(options)) {
  for (const ScriptStep& step : steps_) {
    total_slots_ += step.Slots();
  }
}

bool HeadlessHost::EnterGraphicsMode() { return true; }

void HeadlessHost::LeaveGraphicsMode(Machine& machine) {
  final_surface_ = machine.display.surface;
  SaveShot(final_surface_, "final.png");
}

void HeadlessHost::BeforeRequest(Machine& machine, Request request) {
  (void)request;
  machine.keyboard.from_stdin = options_.stdin_keys;
  ++clock_ms_;
  RunDueSlots(machine);
  if (slots_run_ == total_slots_ && machine.keyboard.keys.empty() &&
      clock_ms_ >= kStepMs * (total_slots_ + 1)) {
    throw ProgramEnd{EndKind::kScript, 0};
  }
}

void HeadlessHost::RunDueSlots(Machine& machine) {
  while (next_step_ < steps_.size() && kStepMs * (slots_run_ + 1) <= clock_ms_) {
    const ScriptStep& step = steps_[next_step_];
    const uint64_t slots = step.Slots();
    if (step.kind == ScriptStep::Kind::kWait) {
      // The slots of a wait do nothing: all that are due pass at once.
      const uint64_t due = clock_ms_ / kStepMs - slots_run_;
      const uint64_t passed = std::min(due, slots - slot_in_step_);
      slot_in_step_ += passed;
      slots_run_ += passed;
    } else if (slot_in_step_ < slots) {
      ApplySlot(machine, step, slot_in_step_);
      ++slot_in_step_;
      ++slots_run_;
    }
    if (slot_in_step_ >= slots) {
      ++next_step_;
      slot_in_step_ = 0;
    }
  }
}

void HeadlessHost::ApplySlot(Machine& machine, const ScriptStep& step, uint64_t slot) {
  using Kind = ScriptStep::Kind;
  MouseSample& mouse = machine.mouse.state;
  switch (step.kind) {
    case Kind::kMove:
      mouse.x = step.x;
      mouse.y = step.y;
      break;
    case Kind::kButtons:
      mouse.buttons = step.down ? (mouse.buttons | step.buttons)
                                : (mouse.buttons & static_cast<uint16_t>(~step.buttons));
      break;
    case Kind::kKey:
      if (!options_.stdin_keys) {
        machine.keyboard.keys.push_back(step.text);
      }
      break;
    case Kind::kType:
      if (!options_.stdin_keys) {
        machine.keyboard.keys.push_back(CharacterKey(static_cast<uint8_t>(step.text[slot])));
      }
      break;
    case Kind::kShot:
      Trace("shot " + step.text);
      SaveShot(machine.display.surface, step.text);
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
  std::ostream& out = options_.report ? *options_.report : std::cout;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
}

void HeadlessHost::Trace(std::string_view event) {
  if (options_.trace) {
    *options_.trace << clock_ms_ << ' ' << event << '\n';
  }
}

}  // namespace platform::headless
