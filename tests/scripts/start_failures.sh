#!/usr/bin/env bash
# The built till stops with a clear message and a failure status when it cannot start: first
# without a screen to open, then, under a virtual X server, with a database that cannot be opened.
# Neither run gets as far as a window, so neither can reach the quit path; the configuration has
# shutdownOnExit "0" all the same, read back with getfattr before the program is started.
set -u
build="${1:?usage: start_failures.sh BUILD_DIR}"
run="$build/run"
source "$(dirname "$0")/lib/xvfb.sh"
source "$(dirname "$0")/lib/program_dir.sh"

command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"
command -v setfattr >/dev/null 2>&1 && command -v getfattr >/dev/null 2>&1 ||
  skip "setfattr/getfattr (package attr) are not installed"
[ -x "$run/ladora" ] || { echo "FAIL: $run/ladora was not built"; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/start_failures.XXXXXX")"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

prog="$work/till"
# Only one directory level is created, so this database's directory never comes into being.
make_program_dir "$run" "$prog" databasePath "missing/deeper/ladora.db" || exit 1

fail=0

# 1. No screen: X11 asked for and no X server to talk to; then nothing asked for and the X server
#    named in DISPLAY not there, where SDL on its own would fall back to drawing into memory and
#    the till would run unseen.
free_display=9990  # far above the numbers the tests' own servers take (they count up from 0)
while [ -e "/tmp/.X11-unix/X$free_display" ] || [ -e "/tmp/.X$free_display-lock" ]; do
  free_display=$((free_display + 1))
done
mkdir -m 0700 "$work/runtime"
no_screen() {
  local name="$1" status=0
  shift
  ( cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" \
      SDL_AUDIODRIVER=dummy "$@" timeout 120 "$prog/ladora" ) >"$work/out1" 2>"$work/err1" || status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
    echo "FAIL: without a screen ($name) the till ended with status $status"; fail=1
  fi
  if ! grep -q '^ladora: the display cannot be opened: ' "$work/err1"; then
    echo "FAIL: without a screen ($name) the error output is:"; cat "$work/err1"; fail=1
  fi
}
no_screen "X11 asked for, no DISPLAY" SDL_VIDEODRIVER=x11
no_screen "no driver asked for, DISPLAY :$free_display not there" DISPLAY=":$free_display"

# 2. A screen, but a database that cannot be opened: the reason goes to standard error and onto
#    the whole screen, which stays until a key is pressed; then the status is 1.
if ! command -v xdotool >/dev/null 2>&1; then
  [ "$fail" -eq 0 ] || exit 1
  skip "xdotool is not installed (the run without a screen passed)"
fi
start_xvfb 231 299 1024x768x24 "$work/xvfb.log" || exit 1

( cd "$work" && DISPLAY="$display" SDL_AUDIODRIVER=dummy exec timeout 120 "$prog/ladora" ) \
  >"$work/out2" 2>"$work/err2" &
till_pid=$!
expected="ladora: $prog/missing/deeper/ladora.db: SQLite error opening database."
if window_id="$(DISPLAY="$display" find_window '^Ladora$' "$till_pid")"; then
  sleep 0.5
  kill -0 "$till_pid" 2>/dev/null || { echo "FAIL: the error screen did not wait for a key"; fail=1; }
  # SDL takes keys only once its window has the focus: press until the program ends.
  DISPLAY="$display" focus_window "$window_id"
  press_until_gone() {
    kill -0 "$till_pid" 2>/dev/null || return 0
    DISPLAY="$display" timeout 10 xdotool key space 2>/dev/null
    sleep 0.1
    ! kill -0 "$till_pid" 2>/dev/null
  }
  wait_until 120 press_until_gone
else
  DISPLAY="$display" describe_windows
  echo "FAIL: no error screen came up"; fail=1
fi
status=0
wait "$till_pid" || status=$?
if [ "$status" -ne 1 ]; then
  echo "FAIL: with an unopenable database the till ended with status $status"; fail=1
fi
if [ "$(cat "$work/err2")" != "$expected" ]; then
  echo "FAIL: with an unopenable database the error output is:"; cat "$work/err2"; fail=1
fi
if [ -e "$prog/missing" ] && [ -n "$(ls -A "$prog/missing")" ]; then
  echo "FAIL: something was created below the missing database directory"; fail=1
fi

if [ "$fail" -ne 0 ]; then
  echo "--- output of the second run ---"; tail -n 20 "$work/out2"
  exit 1
fi
echo "PASS: no screen (twice) and an unopenable database both stop the till with a message and status 1, the second on the screen until a key"
