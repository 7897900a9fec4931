#include "platform/mouse_driver.h"

#include <string>

#include "platform/machine.h"

namespace platform {
namespace {

void CounterChanged(Machine& machine, const char* what, int before) {
  const int after = machine.mouse.counter;
  machine.host.Trace(std::string(what) + ' ' + std::to_string(after));
  if ((before == 0) != (after == 0)) {
    machine.host.SetPointerVisible(after == 0);
  }
}

}  // namespace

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
      bx = static_cast<int16_t>(driver.state.buttons);
      cx = driver.state.x;
      dx = driver.state.y;
      break;
    default:
      break;
  }
}

}  // namespace platform
