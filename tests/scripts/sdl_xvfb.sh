#!/usr/bin/env bash
# The SDL display under a virtual X server: it opens full screen and turns xdotool's key strokes
# into key messages in the order typed, with the left Control key as the unmapped framing key 92.
set -u
build="${1:?usage: sdl_xvfb.sh BUILD_DIR}"
probe="$build/tests/sdl_probe"
source "$(dirname "$0")/lib/xvfb.sh"

command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"
command -v xdotool >/dev/null 2>&1 || skip "xdotool is not installed"
[ -x "$probe" ] || { echo "FAIL: $probe was not built"; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
probe_pid=""
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 91 160 800x600x24 "$work/xvfb.log" || exit 1
export DISPLAY="$display"

"$probe" >"$work/out" 2>"$work/err" &
probe_pid=$!
ready_or_gone() { grep -q '^ready$' "$work/out" 2>/dev/null || ! kill -0 "$probe_pid" 2>/dev/null; }
wait_until 60 ready_or_gone
if ! grep -q '^ready$' "$work/out"; then
  echo "FAIL: the probe did not open the display"; cat "$work/out" "$work/err"; exit 1
fi

# Keys go to the window with the input focus; without a window manager give it ourselves.
window_id="$(find_window '^Ladora$' "$probe_pid")" ||
  { echo "FAIL: no visible SDL window"; cat "$work/out" "$work/err"; exit 1; }
focus_window "$window_id"
# SDL takes keys only once its window has the focus: tap Shift (unmapped 75) until one arrives.
tap_shift() {
  timeout 10 xdotool key Shift_L 2>/dev/null
  sleep 0.05
  grep -q '^unmapped 75$' "$work/out"
}
wait_until 60 tap_shift
grep -q '^unmapped 75$' "$work/out" || { echo "FAIL: the SDL window never took a key"; cat "$work/out" "$work/err"; exit 1; }
timeout 30 xdotool key --delay 2 Control_L 4 0 1 2 Control_L

# The probe ends by itself once it has seen the second framing key.
status=0
probe_gone() { ! kill -0 "$probe_pid" 2>/dev/null; }
wait_until 60 probe_gone
wait "$probe_pid" || status=$?
probe_pid=""

got="$(grep -E '^(key|unmapped) ' "$work/out" | grep -v '^unmapped 75$')"
expected="unmapped 92
key bytes=4 byte=52 key=21
key bytes=0 byte=48 key=27
key bytes=1 byte=49 key=18
key bytes=2 byte=50 key=19
unmapped 92"
fail=0
if ! grep -q '^screen 800x600$' "$work/out"; then echo "FAIL: the display is not the whole screen"; fail=1; fi
if [ "$got" != "$expected" ]; then
  echo "FAIL: key messages differ"; echo "expected:"; echo "$expected"; echo "got:"; echo "$got"; fail=1
fi
if [ "$status" -ne 0 ]; then echo "FAIL: the probe ended with status $status"; fail=1; fi
if [ "$fail" -ne 0 ]; then cat "$work/out" "$work/err"; exit 1; fi
echo "PASS: full screen 800x600; framing key, 4 0 1 2, framing key in order"
