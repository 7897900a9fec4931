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

work=$(mktemp -d)
servers=()
cleanup() {
  for server in "${servers[@]}"; do
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts connections.
start_xvfb() {  # NAME SIZE
  mkfifo "$work/$1"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "$2x24" 3>"$work/$1" 2>"$work/$1.log" &
  servers+=($!)
}
read_display() {  # NAME
  local number
  if ! read -r -t 10 number <"$work/$1"; then
    echo "run_window_tests: Xvfb did not start" >&2
    cat "$work/$1.log" >&2
    exit 1
  fi
  echo ":$number"
}
start_xvfb small 1024x768
DISPLAY=$(read_display small)
start_xvfb large 1920x1200
LARGE_DISPLAY=$(read_display large)
export DISPLAY LARGE_DISPLAY
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# In a sanitizer build, leaks inside the system libraries under SDL are not the program's.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0"

timeout --kill-after=5 50 "$tests" "$@"
