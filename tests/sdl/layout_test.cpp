#include "platform/sdl/layout.h"

#include <gtest/gtest.h>

namespace platform::sdl {
namespace {

TEST(FitLayout, TakesTheLargestWholeScaleAndCentresIt) {
  struct Case {
    int width, height;
    Layout expected;
  };
  const Case cases[] = {
      {640, 480, {1, 0, 0}},     {1024, 768, {1, 192, 144}}, {1279, 959, {1, 319, 239}},
      {1280, 960, {2, 0, 0}},    {1920, 1080, {2, 320, 60}}, {3840, 2160, {4, 640, 120}},
      {2000, 500, {1, 680, 10}}, {600, 400, {1, 0, 0}},  // below the minimum: top left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const Layout layout = FitLayout(c.width, c.height);
    EXPECT_EQ(layout.scale, c.expected.scale);
    EXPECT_EQ(layout.x, c.expected.x);
    EXPECT_EQ(layout.y, c.expected.y);
  }
}

TEST(FitScale, IsAtLeastOne) {
  EXPECT_EQ(FitScale(0, 0), 1);
  EXPECT_EQ(FitScale(639, 2000), 1);
  EXPECT_EQ(FitScale(1920, 1440), 3);
}

TEST(MapPointer, GoesThroughBarsAndScaleAndClampsToTheScreen) {
  const Layout layout{2, 320, 60};
  struct Case {
    double x, y;
    int16_t screen_x, screen_y;
  };
  const Case cases[] = {
      {320, 60, 0, 0},        {321.9, 61.9, 0, 0},
      {322, 62, 1, 1},        {1599.5, 1019.5, 639, 479},
      {1598, 1018, 639, 479}, {1597.9, 1017.9, 638, 478},
      {0, 0, 0, 0},           {319, 59, 0, 0},
      {1919, 1079, 639, 479}, {-50, 5000, 0, 479},
      {1000, 500, 340, 220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    const Point point = MapPointer(layout, c.x, c.y);
    EXPECT_EQ(point.x, c.screen_x);
    EXPECT_EQ(point.y, c.screen_y);
  }
}

}  // namespace
}  // namespace platform::sdl
