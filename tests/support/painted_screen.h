// The fixture of the toolkit's pixel tests: a machine in the graphics mode whose screen is painted
// with the test background, and a copy of that background to compare against.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "pixel_expect.h"
#include "platform/headless/script.h"
#include "platform/machine.h"
#include "platform/screen/surface.h"
#include "recording_host.h"

class PaintedScreenTest : public ::testing::Test {
 protected:
  PaintedScreenTest() { Repaint(); }

  // Starts over on a fresh machine whose host runs these steps.
  void Restart(std::vector<platform::headless::ScriptStep> steps) {
    run_ = std::make_unique<RecordedMachine>(std::move(steps));
    Repaint();
  }

  // Paints the background again over everything drawn so far.
  void Repaint() {
    pixel_expect::PaintBackground(Screen());
    *before_ = Screen();
  }

  platform::Machine& M() { return run_->machine; }
  RecordingHost& Host() { return run_->host; }
  platform::Surface& Screen() { return run_->machine.display.surface; }
  const platform::Surface& Before() const { return *before_; }

 private:
  std::unique_ptr<RecordedMachine> run_ = std::make_unique<RecordedMachine>();
  std::unique_ptr<platform::Surface> before_ = std::make_unique<platform::Surface>();
};
