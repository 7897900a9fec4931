# Sourced by the other scripts: makes sure the Debian packages the project needs are installed.
# What building and running the wizard needs, and nothing more:
RUNTIME_PACKAGES=(build-essential cmake ninja-build libsdl2-dev libpng-dev libcli11-dev)
# What the tests, benchmarks, sanitizers, fuzzer and formatting need on top:
TEST_PACKAGES=(pkg-config libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
  clang-format xvfb xdotool x11-utils imagemagick sox libxtst-dev libxdamage-dev valgrind
  util-linux libx11-dev libxfixes-dev evilwm jq desktop-file-utils strace)

# ensure_packages [runtime]: every package, or with "runtime" only the run-time set.
ensure_packages() {
  local wanted=("${RUNTIME_PACKAGES[@]}")
  [ "${1:-}" = runtime ] || wanted+=("${TEST_PACKAGES[@]}")
  local missing=()
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}
