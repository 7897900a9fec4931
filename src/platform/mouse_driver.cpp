#include "platform/mouse_driver.h"

#include <string>

#include "platform/machine.h"

namespace platform {
namespace {

// Takes pending samples up to and including the first that changes the buttons, so that a press
// and a release that arrived together are seen by two status requests.
void TakePending(MouseDriver& driver) {
  while (!driver.pending.empty()) {
    const MouseSample sample = driver.pending.front();
    driver.pending.pop_front();
    const bool buttons_changed = sample.buttons != driver.state.buttons;
    driver.state = sample;
    if (buttons_changed) {
      return;
    }
  }
}

void CounterChanged(Machine& machine, const char* what, int before) {
  const int after = machine.mouse.counter;
  machine.host.Trace(std::string(what) + ' ' + std::to_string(after));
  if ((before == 0) != (after == 0)) {
    machine.host.SetPointerVisible(after == 0);
  }
}

}  // namespace

void QueueMouseSample(Machine& machine, MouseSample sample) {
  MouseDriver& driver = machine.mouse;
  // A move that changes no button may replace a move still waiting behind it.
  if (!driver.pending.empty()) {
    const MouseSample& last = driver.pending.back();
    const uint16_t before_last =
        driver.pending.size() > 1 ? driver.pending[driver.pending.size() - 2].buttons
                                  : driver.state.buttons;
    if (last.buttons == sample.buttons && last.buttons == before_last) {
      driver.pending.back() = sample;
      return;
    }
  }
  driver.pending.push_back(sample);
}

void MouseInterrupt(Machine& machine, int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
  MouseDriver& driver = machine.mouse;
  switch (ax) {
    case 1: {
      const int before = driver.counter;
      if (driver.counter < 0) {
        ++driver.counter;
      }
      CounterChanged(machine, "show", before);
      break;
    }
    case 2: {
      const int before = driver.counter;
      --driver.counter;
      CounterChanged(machine, "hide", before);
      break;
    }
    case 3:
      machine.host.BeforeRequest(machine, Request::kMouseStatus);
      TakePending(driver);
      bx = static_cast<int16_t>(driver.state.buttons);
      cx = driver.state.x;
      dx = driver.state.y;
      break;
    default:
      break;
  }
}

}  // namespace platform
