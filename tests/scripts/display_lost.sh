#!/usr/bin/env bash
# The built till when its X server goes away under it: it ends at once with status 1 and a line
# saying why (so that whoever started it can start it again), not by an abort, and its database
# stays whole. The till never reaches the quit path here; its configuration has shutdownOnExit
# "0" all the same, read back with getfattr before the program is started.
set -u
build="${1:?usage: display_lost.sh BUILD_DIR}"
run="$build/run"
source "$(dirname "$0")/lib/till_on_xvfb.sh"
till_test_setup display_lost "$run"

prog="$work/till"
make_program_dir "$run" "$prog" || exit 1
start_xvfb 0 0 800x600x24 "$work/xvfb.log" || exit 1
export DISPLAY="$display"

# Ending at once is the point here: in a ThreadSanitizer build, threads not joined at that
# moment are no leak.
start_till TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS }report_thread_leaks=0"
# The main window comes only once the display is wholly open.
active_or_gone() { grep -q '^main window active$' "$work/out" 2>/dev/null || till_gone; }
wait_until 120 active_or_gone
grep -q '^main window active$' "$work/out" || fail "the till ended at start-up"
find_window '^Ladora$' "$till_pid" >/dev/null || fail "no visible till window"

kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=""
wait_until 120 till_gone || fail "the till did not end when its X server went away"
status=0
wait "$till_pid" || status=$?
till_pid=""

[ "$status" -eq 1 ] || fail "the till ended with status $status, not 1"
grep -q '^ladora: the display was lost: ' "$work/err" || fail "no line saying the display was lost"
grep -q 'terminate called' "$work/err" && fail "the till aborted"
integrity="$(sqlite3 "$prog/ladora.db" 'PRAGMA integrity_check')"
[ "$integrity" = "ok" ] || fail "the database is damaged: $integrity"

echo "PASS: the X server gone, the till ended with status 1 and said why; its database is whole"
