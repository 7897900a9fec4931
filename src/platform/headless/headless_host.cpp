#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <utility>

#include "platform/headless/png_writer.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace platform::headless {

HeadlessHost::HeadlessHost(std::vector<ScriptStep> steps, HeadlessOptions options)
    : steps_(std::move(steps)), options_(std::move(options)) {
  for (const ScriptStep& step : steps_) {
    total_slots_ += step.Slots();
  }
}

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
  ++clock_ms_;
  RunDueSlots(machine);
  EndIfScriptIsOver(machine);
  if (options_.stdin_keys && request == Request::kKeyboardPoll) {
    // One byte a poll; standard input used up ends the program as the program would.
    const int byte = std::getchar();
    if (byte == EOF) {
      EndProgram(machine);
    }
    machine.keyboard.keys.push_back(CharacterKey(static_cast<uint8_t>(byte)));
  }
}

void HeadlessHost::EndIfScriptIsOver(const Machine& machine) {
  const uint64_t script_end_ms = kStepMs * (total_slots_ + 1);
  if (slots_run_ < total_slots_ || clock_ms_ < script_end_ms) {
    return;
  }
  if (machine.keyboard.keys.empty()) {
    throw kScriptEnd;
  }
  if (clock_ms_ >= script_end_ms + kStuckMs) {
    const std::string left = WhatIsLeft(machine);
    Trace("stuck " + left);
    failures_.push_back("the script ended, and " + std::to_string(kStuckMs / 1000) +
                        " s later the program still could not end: " + left);
    throw kScriptEnd;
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
      if (!SaveShot(machine.display.surface, step.text)) {
        throw kScriptEnd;
      }
      break;
    case Kind::kWait:
      break;
  }
}

std::string HeadlessHost::WhatIsLeft(const Machine& machine) const {
  const size_t keys = machine.keyboard.keys.size();
  const std::string unread = std::to_string(keys) + (keys == 1 ? " key" : " keys") + " not read";
  const MouseSample& mouse = machine.mouse.state;
  std::string held;
  int count = 0;
  for (const auto& [bit, name] : {std::pair{kLeftButton, "left"}, std::pair{kRightButton, "right"},
                                  std::pair{kMiddleButton, "middle"}}) {
    if (mouse.buttons & bit) {
      held += (count++ == 0 ? "" : " and ") + std::string(name);
    }
  }
  if (count == 0) {
    return unread + ", no button held";
  }
  return unread + ", held: " + held + (count == 1 ? " button" : " buttons") + " at " +
         std::to_string(mouse.x) + " " + std::to_string(mouse.y);
}

bool HeadlessHost::SaveShot(const Surface& surface, const std::string& name) {
  if (!options_.shots_dir) {
    return true;
  }
  std::string error;
  if (!WritePng(*options_.shots_dir + "/" + name, surface, error)) {
    failures_.push_back("cannot save the shot " + error);
    return false;
  }
  return true;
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
    // Flushed line by line: a run that is killed leaves its trace up to the kill.
    *options_.trace << clock_ms_ << ' ' << event << '\n' << std::flush;
  }
}

}  // namespace platform::headless
