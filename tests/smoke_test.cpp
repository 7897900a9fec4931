#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "wizard/startup.h"

TEST(Smoke, RunsAndEndsWithTheScript) {
  platform::headless::HeadlessHost host({}, {});
  EXPECT_EQ(RunWizard(host), 0);
}
