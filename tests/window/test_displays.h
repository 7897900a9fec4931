// What the window's tests share: the test's Xvfb servers (see run_window_tests.sh, 1024x768 and
// 1920x1200), how long a step may take, and the one-record list they start on.
#pragma once

#include <cstdlib>
#include <string>

namespace window_test {

inline constexpr int kWaitSeconds = 10;
inline const std::string kList = "100,60,\"C:\\OLD\\OLD.ICO\",\"Old\",\"C:\\OLD\\OLD.EXE\",0\r\n";

inline std::string SmallDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display ? display : "";
}

inline std::string LargeDisplay() {
  const char* display = std::getenv("LARGE_DISPLAY");
  return display ? display : "";
}

}  // namespace window_test
