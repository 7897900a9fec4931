#!/usr/bin/env bash
# Runs the window tests on two private Xvfb servers with 24-bit screens: DISPLAY is 1024x768 (the
# window opens at 1x there), LARGE_DISPLAY 1920x1200 (it opens at 2x). SDL puts its window on the
# first screen of a server, so the two sizes need two servers.
# Usage: run_window_tests.sh WINDOW_TESTS [GTEST ARGUMENTS...]
set -euo pipefail
tests=$1
shift

# Listing the tests needs no display.
for argument in "$@"; do
  if [ "$argument" = "--gtest_list_tests" ]; then
    exec "$tests" "$@"
  fi
done

for tool in Xvfb xdotool evilwm; do
  command -v "$tool" >/dev/null || { echo "run_window_tests: $tool is missing" >&2; exit 1; }
done

# shellcheck source=tests/xvfb.sh
source "$(dirname "$0")/../xvfb.sh"
trap xvfb_stop EXIT
xvfb_start small 1024x768
DISPLAY=$(xvfb_display small)
xvfb_start large 1920x1200
LARGE_DISPLAY=$(xvfb_display large)
export DISPLAY LARGE_DISPLAY
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# In a sanitizer build, leaks inside the system libraries under SDL are not the program's.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0"

timeout --kill-after=5 50 "$tests" "$@"
