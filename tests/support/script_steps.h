// Script steps built in code, for tests that hand the headless host its steps directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/script.h"

namespace script_steps {

using Step = platform::headless::ScriptStep;

inline Step KeyStep(const std::string& key) {
  Step step;
  step.kind = Step::Kind::kKey;
  step.text = key;
  return step;
}

inline Step KeyStep(char c) {
  return KeyStep(std::string(1, c));
}

// One step a key.
inline std::vector<Step> KeySteps(const std::vector<std::string>& keys) {
  std::vector<Step> steps;
  for (const std::string& key : keys) {
    steps.push_back(KeyStep(key));
  }
  return steps;
}

inline Step MoveStep(int x, int y) {
  Step step;
  step.kind = Step::Kind::kMove;
  step.x = static_cast<int16_t>(x);
  step.y = static_cast<int16_t>(y);
  return step;
}

// A press (down) or release of the buttons in `buttons`.
inline Step ButtonStep(uint16_t buttons, bool down) {
  Step step;
  step.kind = Step::Kind::kButtons;
  step.buttons = buttons;
  step.down = down;
  return step;
}

// `count` slots that do nothing.
inline Step WaitStep(uint32_t count = 1) {
  Step step;
  step.count = count;
  return step;
}

inline Step TypeStep(const std::string& text) {
  Step step;
  step.kind = Step::Kind::kType;
  step.text = text;
  return step;
}

inline Step ShotStep(const std::string& name) {
  Step step;
  step.kind = Step::Kind::kShot;
  step.text = name;
  return step;
}

}  // namespace script_steps
