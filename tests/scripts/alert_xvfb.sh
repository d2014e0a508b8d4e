#!/usr/bin/env bash
# The built till under a virtual X server, its screen read back from the server's frame buffer
# file: an alert holds the mouse (clicks and a double click on the till behind it change
# nothing, and Enter still answers it) — the export-failed alert on the main menu, whose entries
# a double click would choose, and the editor's alert for an incomplete form —, the export's
# reason is written to the diagnostic output as it came while the alert gives it in German, and
# a scan the open product editor keeps brings the editor to the front and says why on the notice
# line at the bottom of the screen.
#
# The program runs from a program directory of its own whose configuration has shutdownOnExit
# "0", read back with getfattr before the program is started.
set -u
build="${1:?usage: alert_xvfb.sh BUILD_DIR}"
run="$build/run"
source "$(dirname "$0")/lib/till_on_xvfb.sh"
till_test_setup alert_xvfb "$run"
command -v python3 >/dev/null 2>&1 || skip "python3 is not installed"
framebuffer="$(dirname "$0")/lib/framebuffer.py"

prog="$work/till"
make_program_dir "$run" "$prog" csvExportPath "$work/nowhere/deeper" || exit 1

mkdir -p "$work/fb"
xvfb_extra="-fbdir $work/fb"
start_xvfb 0 0 1024x768x24 "$work/xvfb.log" || exit 1
export DISPLAY="$display"
screen_file="$work/fb/Xvfb_screen0"
xdo() { timeout 30 xdotool "$@"; }

start_till
window_id="$(find_window '^Ladora$' "$till_pid")" || fail "no visible till window"
focus_window "$window_id"

lines() { grep -c "$1" "$work/out" 2>/dev/null; }
at_least() { [ "$(lines "$1")" -ge "$2" ] || till_gone; }
await() {
  wait_until 120 at_least "$1" "$2" || fail "timed out waiting for $3"
  [ "$(lines "$1")" -ge "$2" ] || fail "the till ended while waiting for $3"
}
# Pixels of a colour on the screen (from row $4 down).
pixels() { python3 "$framebuffer" count "$screen_file" "$1" "$2" "$3" "${4:-0}"; }
more_than() { local limit="$1"; shift; [ "$(pixels "$@")" -gt "$limit" ]; }
at_most() { local limit="$1"; shift; [ "$(pixels "$@")" -le "$limit" ]; }
# The alerts' signs (the information alert's blue, the stop alert's red), the main menu's white
# list and the notice line's orange.
alert_shown() { more_than 200 40 100 200; }
alert_gone() { at_most 0 40 100 200; }
stop_shown() { more_than 200 210 30 30; }
stop_gone() { at_most 0 210 30 30; }
on_menu() { more_than 400000 255 255 255; }
off_menu() { at_most 1000 255 255 255; }
notice_shown() { more_than 20000 250 150 0 700; }
notice_gone() { at_most 0 250 150 0 700; }

# The scanner's opening framing key, repeated until the till has taken one.
framing_key() {
  xdo key Control_L
  wait_until 20 at_least '^unmapped barcode key: 92$' 1
  [ "$(lines '^unmapped barcode key: 92$')" -ge 1 ]
}
wait_until 120 framing_key || fail "the till took no framing key"
xdo key Control_L  # the barcode ends, empty: no scan

# "Computer ausschalten" with an export directory that does not exist: the till stays, with an
# alert on the main menu.
xdo key Escape
wait_until 120 on_menu || fail "Escape did not open the main menu"
xdo key --delay 150 Up Return
wait_until 120 stop_shown || fail "no alert for the export that failed"
till_gone && fail "the till ended although the export failed"
# A double click on "Verkauf" behind the alert chooses nothing: the menu stays.
xdo mousemove 200 80 click --repeat 2 --delay 80 1
xdo key Return
wait_until 120 stop_gone || fail "Enter did not answer the export alert"
on_menu || fail "a double click behind the alert chose \"Verkauf\""
[ "$(lines '^reason: No such file or directory$')" -ge 1 ] || fail "the export's reason is not in the diagnostic output"
# Answered, the same double click does choose it.
xdo mousemove 200 80 click --repeat 2 --delay 80 1
wait_until 120 off_menu || fail "a double click on \"Verkauf\" did not choose it"

# An unknown barcode opens the editor for a new product; saved without a name, it says the form
# is incomplete.
active="$(lines '^main window active$')"
inactive="$(lines '^main window inactive$')"
xdo key --delay 60 Control_L 7 7 1 1 Control_L
await '^main window inactive$' $((inactive + 1)) "the editor to open"
xdo key --delay 80 Tab Tab Tab Tab Return
wait_until 120 alert_shown || fail "no alert for the incomplete form"

# Clicks on the till behind the alert: the sale page's corner and the middle of the welcome
# page. They reach no window, so the alert keeps the keys and Enter answers it.
xdo mousemove 10 10 click 1
xdo mousemove 500 700 click --repeat 2 --delay 80 1
xdo key Return
wait_until 120 alert_gone || fail "Enter did not answer the alert: a click behind it took the keys"
[ "$(lines '^main window active$')" -eq "$active" ] || fail "a click behind the alert reached the main window"

# Now a click on the till does reach it (the editor stays open, in front) ...
xdo mousemove 10 10 click 1
await '^main window active$' $((active + 1)) "the click on the till"
# ... and a scan there is kept by the editor: it comes to the front, the notice line says why.
xdo key --delay 60 Control_L 4 0 0 1 Control_L
await '^barcode readed: 4001$' 1 "the scan"
await '^main window inactive$' $((inactive + 2)) "the editor to come to the front"
wait_until 120 notice_shown || fail "no notice of the scan that was not sold"
xdo key Escape
await '^main window active$' $((active + 2)) "the editor to close"
wait_until 120 notice_gone || fail "the notice stayed after the editor closed"
grep -q 'save : product id' "$work/out" && fail "something was sold"
echo "PASS: clicks behind two alerts changed nothing; the scan the editor kept was said"
