# shellcheck shell=bash
# Sourced by the other scripts: makes sure the Debian packages the project needs are installed.
# What building and running the wizard needs, and nothing more:
RUNTIME_PACKAGES=(build-essential cmake ninja-build libsdl2-dev libpng-dev libcli11-dev)
# What the tests, benchmarks, sanitizers, fuzzer and formatting need on top, with what uses each,
# so that a package nothing uses any more can be seen and dropped:
TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev # the tests; the benchmarks
  clang-14 libclang-rt-14-dev   # the fuzz preset: libFuzzer and the sanitizers' run-time
  clang-format                  # scripts/test's format check
  xvfb xdotool evilwm           # the window tests: displays, input and a window manager
  libx11-dev libxfixes-dev      # the window tests' own X client
  libxtst-dev libxdamage-dev    # bench/window_probe (with libx11-dev)
  jq valgrind                   # bench/run's figures; the instruction count of a page draw
  strace                        # the crash tests, which end the replay at each system call
  desktop-file-utils            # the install test's check of the desktop entry
  xclip                         # the window test that pastes through the real clipboard
  lintian                       # the package test's check of the Debian package
  ansible-core                  # the Ansible module's playbook test
)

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
