#!/usr/bin/env bash
# The built till under a virtual X server at 1024x768 and at 1920x1080, its screen read back
# from the server's frame buffer file: the first frame shown is the welcome page (never a frame
# of the bare desktop colour before it), and a welcome line a little narrower than the screen
# is drawn whole in its cell, no glyph cut at the cell's edges.
#
# The program runs from a program directory of its own whose configuration has shutdownOnExit
# "0", read back with getfattr before the program is started.
set -u
build="${1:?usage: screen_xvfb.sh BUILD_DIR}"
run="$build/run"
source "$(dirname "$0")/lib/till_on_xvfb.sh"
till_test_setup screen_xvfb "$run"
command -v python3 >/dev/null 2>&1 || skip "python3 is not installed"
framebuffer="$(dirname "$0")/lib/framebuffer.py"

prog="$work/till"
make_program_dir "$run" "$prog" welcomeString1 "Herzlich Willkommen im Dorfladen am Marktplatz" || exit 1

for geometry in 1024x768x24 1920x1080x24; do
  echo "--- $geometry"
  mkdir -p "$work/fb-$geometry"
  xvfb_extra="-fbdir $work/fb-$geometry"
  start_xvfb 0 0 "$geometry" "$work/xvfb.log" || exit 1
  export DISPLAY="$display"
  screen_file="$work/fb-$geometry/Xvfb_screen0"

  python3 "$framebuffer" first-frame "$screen_file" 120 >"$work/first" 2>&1 &
  watcher=$!
  start_till
  wait "$watcher"
  watched=$?
  cat "$work/first"
  [ "$watched" -eq 0 ] || fail "the first frame at $geometry"
  python3 "$framebuffer" welcome-line "$screen_file" || fail "the welcome line at $geometry"

  kill "$till_pid" 2>/dev/null
  wait "$till_pid" 2>/dev/null
  till_pid=""
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
echo "PASS"
