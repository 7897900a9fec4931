# shellcheck shell=bash
# Private Xvfb servers for the scripts that need a display. Source this file, then:
#   xvfb_start NAME WIDTHxHEIGHT   starts a server with a 24-bit screen of that size
#   DISPLAY=$(xvfb_display NAME)   waits (at most 10 s) until it accepts connections; ":N"
#   xvfb_stop                      ends every server started, e.g. from the caller's EXIT trap
# Xvfb picks a free display itself and writes its number once it accepts connections, so that
# parallel runs never race for a display number.

xvfb_work=""
xvfb_servers=()

xvfb_start() {  # NAME SIZE
  command -v Xvfb >/dev/null || { echo "xvfb: Xvfb is missing" >&2; return 1; }
  [ -n "$xvfb_work" ] || xvfb_work=$(mktemp -d)
  mkfifo "$xvfb_work/$1"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "$2x24" 3>"$xvfb_work/$1" 2>"$xvfb_work/$1.log" &
  xvfb_servers+=($!)
}

xvfb_display() {  # NAME
  local number
  if ! read -r -t 10 number <"$xvfb_work/$1"; then
    echo "xvfb: Xvfb did not start" >&2
    cat "$xvfb_work/$1.log" >&2
    return 1
  fi
  echo ":$number"
}

xvfb_stop() {
  local server
  for server in "${xvfb_servers[@]}"; do
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
  xvfb_servers=()
  [ -z "$xvfb_work" ] || rm -rf "$xvfb_work"
  xvfb_work=""
}
