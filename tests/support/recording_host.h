// The scripted headless host, watched: it keeps, in the order they happen, the trace events (keys
// taken, tones, pointer hides and shows) and the drawing done between them, so that a test can
// tell which key caused which redraw and which tone, and whether a hide came before a drawing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/headless/script.h"
#include "platform/machine.h"
#include "platform/screen/surface.h"
#include "wizard/startup.h"

using wizard::BuildMouseRoutine;

// The event noted for drawing within (x1, y1)-(x2, y2).
inline std::string DrawnEvent(int x1, int y1, int x2, int y2) {
  return "drawn " + std::to_string(x1) + ' ' + std::to_string(y1) + ' ' + std::to_string(x2) + ' ' +
         std::to_string(y2);
}

class RecordingHost : public platform::headless::HeadlessHost {
 public:
  explicit RecordingHost(std::vector<platform::headless::ScriptStep> steps)
      : HeadlessHost(std::move(steps), {}) {}

  // Called before every mouse status request and keyboard poll, after the drawing so far has been
  // noted; whatever it draws is not noted. The argument counts the requests from 1.
  std::function<void(platform::Machine&, int)> before_request;
  // Keep a copy of the screen with every "drawn" event.
  bool keep_screens = false;

  void BeforeRequest(platform::Machine& machine, platform::Request request) override {
    NoteDrawing(machine);
    ++requests_;
    if (before_request) {
      before_request(machine, requests_);
      machine.display.surface.TakeChanged();
    }
    HeadlessHost::BeforeRequest(machine, request);
  }

  void Trace(std::string_view event) override {
    if (machine_ != nullptr) {
      NoteDrawing(*machine_);
      events_.emplace_back(event);
    }
    HeadlessHost::Trace(event);
  }

  // Events are noted from here on; drawing done before is forgotten.
  void Watch(platform::Machine& machine) {
    machine_ = &machine;
    machine.display.surface.TakeChanged();
  }

  // Notes the drawing done since the last event as "drawn X1 Y1 X2 Y2", the bounds of the pixels
  // written (whether or not their colour changed).
  void NoteDrawing(platform::Machine& machine) {
    if (machine_ == nullptr) {
      return;
    }
    const platform::Rect area = machine.display.surface.TakeChanged();
    if (area.Empty()) {
      return;
    }
    events_.push_back(DrawnEvent(area.x1, area.y1, area.x2, area.y2));
    if (keep_screens) {
      screens_.push_back(machine.display.surface);
    }
  }

  const std::vector<std::string>& Events() const { return events_; }
  // The screens after each "drawn" event, in order (only with keep_screens).
  const std::vector<platform::Surface>& Screens() const { return screens_; }

 private:
  platform::Machine* machine_ = nullptr;
  std::vector<std::string> events_;
  std::vector<platform::Surface> screens_;
  int requests_ = 0;
};

// A machine in the graphics mode on a recording host, with the mouse routine built, as the pages
// have it when they call the toolkit.
struct RecordedMachine {
  explicit RecordedMachine(std::vector<platform::headless::ScriptStep> steps = {})
      : host(std::move(steps)), machine(host) {
    machine.shared.mouseRoutine = BuildMouseRoutine();
    platform::SetGraphicsMode(machine);
  }

  RecordingHost host;
  platform::Machine machine;
};
