// System calls that a signal handler interrupted are made again.
#pragma once

#include <cerrno>

namespace platform {

template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) {
      return result;
    }
  }
}

}  // namespace platform
