# Sourced by the other scripts: makes sure the Debian packages the project needs are installed.
PACKAGES=(build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev libgtest-dev
  libgmock-dev libbenchmark-dev libcli11-dev clang-14 libclang-rt-14-dev clang-format
  xvfb xdotool x11-utils imagemagick sox libxtst-dev libxdamage-dev valgrind util-linux
  libx11-dev libxfixes-dev evilwm jq strace)

ensure_packages() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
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
