#!/usr/bin/env bash
# Checks the shared libraries that the programs load at start, as readelf reads them: the C library
# and the dynamic loader only, not SDL2 nor the C++ runtime, so that a command starts as fast as a
# small C program does. The window's module must need SDL2: the program's SDL2 is there.
# Usage: start_up_libraries_test.sh WINDOW_MODULE PROGRAM...
set -euo pipefail
module=$1
shift

fail() {
  echo "start_up_libraries_test: $*" >&2
  exit 1
}
needed() {
  local listing
  listing=$(readelf -d "$1") || fail "readelf cannot read $1"
  sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' <<<"$listing"
}

module_needs=$(needed "$module")
grep -q '^libSDL2' <<<"$module_needs" || fail "${module##*/} needs no SDL2, only" "$(tr '\n' ' ' <<<"$module_needs")"
for program in "$@"; do
  for library in $(needed "$program"); do
    case $library in
      libc.so.* | libm.so.* | ld-linux*.so.*) ;;
      *) fail "${program##*/} needs $library at start" ;;
    esac
  done
done
echo "start_up_libraries_test: $* need only the C library; the module needs SDL2"
