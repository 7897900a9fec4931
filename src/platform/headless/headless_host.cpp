#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <utility>

#include "platform/headless/png_writer.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace platform::headless {

HeadlessHost::HeadlessHost(PackedSteps steps, HeadlessOptions options)
    : steps_(std::move(steps)),
      reader_(steps_),
      options_(std::move(options)),
      total_slots_(steps_.TotalSlots()) {}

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
  ++requests_answered_;
  RunDueSlots(machine);
  if (request == Request::kKeyboardPoll) {
    QueueOneDueKey(machine);
  }
  EndIfScriptIsOver(machine);
  if (options_.stdin_keys) {
    if (request == Request::kKeyboardPoll) {
      // One byte a poll; standard input used up ends the program as the program would.
      const int byte = std::getchar();
      if (byte == EOF) {
        EndProgram(machine);
      }
      machine.keyboard.keys.push_back(CharacterKey(static_cast<uint8_t>(byte)));
    }
  } else if (options_.skip_idle_passes) {
    SkipIdlePasses(machine, request);
  }
}

void HeadlessHost::SkipIdlePasses(const Machine& machine, Request request) {
  const Rect changed = machine.display.surface.Changed();
  if (changed.x1 != last_changed_.x1 || changed.y1 != last_changed_.y1 ||
      changed.x2 != last_changed_.x2 || changed.y2 != last_changed_.y2) {
    last_changed_ = changed;
    disturbed_ = true;
  }
  if (disturbed_) {
    disturbed_ = false;
    quiet_requests_ = 0;
    repeated_requests_ = 0;
  }
  Request& window_ago = recent_requests_[quiet_requests_ % kPassWindow];
  if (quiet_requests_ >= kPassWindow) {
    repeated_requests_ = window_ago == request ? repeated_requests_ + 1 : 0;
  }
  window_ago = request;
  ++quiet_requests_;
  if (repeated_requests_ < kPassWindow) {
    return;
  }
  // The requests at clock_ms_ + 1 ... + windows * kPassWindow are all before the next event.
  const uint64_t windows = (NextEventMs() - 1 - clock_ms_) / kPassWindow;
  clock_ms_ += windows * kPassWindow;
}

uint64_t HeadlessHost::NextEventMs() {
  if (!next_busy_slot_) {
    uint64_t slot = slots_run_;
    if (LoadStep()) {
      bool busy = step_.kind != ScriptStep::Kind::kWait;
      slot += busy ? 0 : step_.Slots() - slot_in_step_;
      PackedSteps::Reader ahead = reader_;
      ScriptStep next;
      while (!busy && ahead.Next(next)) {
        busy = next.kind != ScriptStep::Kind::kWait;
        slot += busy ? 0 : next.Slots();
      }
    }
    next_busy_slot_ = slot + 1;
  }
  if (*next_busy_slot_ <= total_slots_) {
    return kStepMs * *next_busy_slot_;
  }
  return clock_ms_ < ScriptEndMs() ? ScriptEndMs() : ScriptEndMs() + kStuckMs;
}

void HeadlessHost::EndIfScriptIsOver(const Machine& machine) {
  const uint64_t script_end_ms = ScriptEndMs();
  if (slots_run_ < total_slots_ || clock_ms_ < script_end_ms) {
    return;
  }
  if (machine.keyboard.keys.empty() && due_keys_.empty()) {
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

bool HeadlessHost::LoadStep() {
  if (!step_loaded_) {
    step_loaded_ = reader_.Next(step_);
  }
  return step_loaded_;
}

void HeadlessHost::RunDueSlots(Machine& machine) {
  while (kStepMs * (slots_run_ + 1) <= clock_ms_ && LoadStep()) {
    const ScriptStep& step = step_;
    const uint64_t slots = step.Slots();
    if (step.kind == ScriptStep::Kind::kWait) {
      // The slots of a wait do nothing: all that are due pass at once.
      const uint64_t due = clock_ms_ / kStepMs - slots_run_;
      const uint64_t passed = std::min(due, slots - slot_in_step_);
      slot_in_step_ += passed;
      slots_run_ += passed;
    } else if (slot_in_step_ < slots) {
      ApplySlot(machine, step, slot_in_step_);
      Disturbed();
      ++slot_in_step_;
      ++slots_run_;
    }
    if (slot_in_step_ >= slots) {
      // Keys of the step still to be queued keep its text, moved rather than copied.
      if (!due_keys_.empty() && due_keys_.back().in_step) {
        DueKeys& keys = due_keys_.back();
        if (keys.next == keys.due) {
          due_keys_.pop_back();
        } else {
          keys.kept = std::move(step_.text);
          keys.in_step = false;
        }
      }
      step_loaded_ = false;
      slot_in_step_ = 0;
      next_busy_slot_.reset();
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
        due_keys_.push_back(DueKeys{step.text, false, true, 0, 1});
      }
      break;
    case Kind::kType:
      if (!options_.stdin_keys) {
        if (slot == 0) {
          due_keys_.push_back(DueKeys{{}, true, false, 0, 0});
        }
        ++due_keys_.back().due;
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

void HeadlessHost::QueueOneDueKey(Machine& machine) {
  if (!machine.keyboard.keys.empty() || due_keys_.empty()) {
    return;
  }
  DueKeys& keys = due_keys_.front();
  if (keys.next == keys.due) {
    return;  // the running step's characters, all queued so far
  }
  const std::string& text = TextOf(keys);
  machine.keyboard.keys.push_back(
      keys.one_key ? text : CharacterKey(static_cast<uint8_t>(text[keys.next])));
  ++keys.next;
  // A run of the step that is still running stays for the characters to come.
  if (keys.next == keys.due && !keys.in_step) {
    due_keys_.pop_front();
  }
}

uint64_t HeadlessHost::KeysDue() const {
  uint64_t count = 0;
  for (const DueKeys& keys : due_keys_) {
    count += keys.due - keys.next;
  }
  return count;
}

std::string HeadlessHost::WhatIsLeft(const Machine& machine) const {
  const uint64_t keys = machine.keyboard.keys.size() + KeysDue();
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

uint64_t HeadlessHost::NowMs() {
  Disturbed();
  return clock_ms_;
}

void HeadlessHost::WaitUntilMs(uint64_t ms) {
  Disturbed();
  if (ms > clock_ms_) {
    clock_ms_ = ms;
  }
}

void HeadlessHost::StartTone(int frequency_hz, float duration_ticks) {
  (void)frequency_hz;
  (void)duration_ticks;
  Disturbed();
  ++tones_started_;
}

void HeadlessHost::SetPointerVisible(bool visible) {
  Disturbed();
  pointer_visible_ = visible;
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
  Disturbed();
  if (options_.trace && !trace_failed_) {
    // Flushed line by line: a run that is killed leaves its trace up to the kill.
    *options_.trace << clock_ms_ << ' ' << event << '\n' << std::flush;
    if (!*options_.trace) {
      const int error = errno;
      trace_failed_ = true;
      failures_.push_back("cannot write the trace " + options_.trace_name + ": " +
                          std::strerror(error));
    }
  }
}

}  // namespace platform::headless
