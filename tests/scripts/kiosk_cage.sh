#!/usr/bin/env bash
# The till as the kiosk unit runs it: the start script ladora-kiosk beside the program, which
# runs it under the Wayland kiosk compositor cage, here on cage's headless back end.
#
# 1. On Wayland: the till comes up full-screen and hands cage its first frame (seen in the
#    client's Wayland protocol trace), with the keyboard layout of the machine's keyboard file
#    in its environment; SIGTERM to the start script, as systemd stops the unit, reaches the
#    till, which ends with 0, and so does the start script (systemd does not restart a stopped
#    till); the database is sound.
# 2. cage of Debian 12 offers no way to type into a Wayland program (no virtual keyboard), so
#    the sale is made with the till on cage's X server (Xwayland), typed with xdotool: two
#    scans, the sale stored, "Computer ausschalten" from the main menu. The start script ends
#    with status 0, so systemd does not restart it; the sale, the exports and the backups are
#    checked, and that no shutdown was tried.
# 3. The start script's status for a program that ends with a status of its own.
#
# The configuration has shutdownOnExit "0", read back before the till is started.
# Exit status 77: cage, or a tool this needs, is missing or cannot start here.
set -u
build="${1:?usage: kiosk_cage.sh BUILD_DIR}"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
run="$build/run"
probe="$build/tests/window_colour_probe"
skip() { echo "SKIP: $*"; exit 77; }
source "$(dirname "$0")/lib/program_dir.sh"

for tool in cage sqlite3 setfattr getfattr xdotool pgrep; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
[ -x /usr/bin/Xwayland ] || skip "Xwayland is not installed (cage does not start without it)"
[ -x "$run/ladora" ] || { echo "FAIL: $run/ladora was not built"; exit 1; }
[ -x "$probe" ] || skip "window_colour_probe was not built (no Xlib)"

# cage will not run as root: as root, everything of the till runs as nobody.
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null 2>&1 || skip "setpriv is not installed"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  as_user=()
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/kiosk_cage.XXXXXX")"
chmod 755 "$work"
kiosk_pid=""
cleanup() {
  [ -n "$kiosk_pid" ] && kill "$kiosk_pid" 2>/dev/null && wait "$kiosk_pid" 2>/dev/null
  local till
  till="$(till_pid)"
  [ -n "$till" ] && kill "$till" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- till output (last lines) ---"; tail -n 30 "$work/out" 2>/dev/null
  echo "--- cage and till errors (last lines) ---"; grep -v '^\[' "$work/err" 2>/dev/null | tail -n 30
  exit 1
}

# Everything the unprivileged user runs is copied into the scratch directory, which it can
# read wherever the checkout lies (a build below a directory of mode 0700, say).
prog="$work/till"
make_program_dir "$run" "$prog" || exit 1
cp "$source_dir/packaging/ladora-kiosk" "$prog/ladora-kiosk"
cp "$probe" "$work/window_colour_probe"
probe="$work/window_colour_probe"
printf 'XKBMODEL="pc105"\nXKBLAYOUT="de"\nXKBVARIANT="nodeadkeys"\nXKBOPTIONS=""\n' > "$work/keyboard"
runtime="$work/runtime"
mkdir -m 700 "$runtime"
[ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$work"/*

till_pid() { pgrep -x -f "$prog/ladora" 2>/dev/null | head -n 1; }

# Starts the start script as the unit does, with cage on its headless back end; extra
# environment settings come as arguments.
start_kiosk() {
  : > "$work/out"
  : > "$work/err"
  "${as_user[@]}" env XDG_RUNTIME_DIR="$runtime" RUNTIME_DIRECTORY="$runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman SDL_AUDIODRIVER=dummy \
    LADORA_KEYBOARD_FILE="$work/keyboard" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@" \
    "$prog/ladora-kiosk" >"$work/out" 2>"$work/err" &
  kiosk_pid=$!
}

# Waits until `check` succeeds, while the start script runs; $1 says what is waited for.
wait_for() {
  local what="$1"; shift
  for _ in $(seq 1 600); do
    "$@" && return 0
    kill -0 "$kiosk_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  fail "timed out waiting for $what"
}

# Waits for the start script to end and sets $status.
wait_kiosk_end() {
  for _ in $(seq 1 600); do
    kill -0 "$kiosk_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$kiosk_pid" 2>/dev/null && fail "$1"
  wait "$kiosk_pid"
  status=$?
  kiosk_pid=""
}

count() { grep -ac "$1" "$2" 2>/dev/null; }
# The till has started under cage; the states that matter come after (a frame, a window).
loaded() { [ -n "$(till_pid)" ]; }

# --- 1. On Wayland: start, first frame, SIGTERM ---------------------------------------------
# XKB_DEFAULT_MODEL as a drop-in's Environment= line would set it: the unit's own setting wins
# over the keyboard file's (pc105).
start_kiosk WAYLAND_DEBUG=client XKB_DEFAULT_MODEL=pc104
if ! wait_for "the till to start" loaded; then
  if grep -q 'ladora-kiosk: cage ended' "$work/err" && [ "$(count 'SQLiteConnection' "$work/out")" -eq 0 ]; then
    skip "cage cannot start here: $(grep -v '^\[' "$work/err" | head -n 3 | tr '\n' ' ')"
  fi
  fail "the till ended at start-up"
fi
# The window asks to be full-screen, and a buffer of the whole output is attached and committed.
first_frame() {
  grep -aq 'xdg_toplevel@[0-9]*\.set_fullscreen' "$work/err" &&
    grep -aq 'wl_shm_pool@[0-9]*\.create_buffer(new id wl_buffer@[0-9]*, 0, 1280, 720,' "$work/err" &&
    grep -aq 'wl_surface@[0-9]*\.attach(wl_buffer@' "$work/err" &&
    grep -aq 'wl_surface@[0-9]*\.commit()' "$work/err"
}
wait_for "the first full-screen frame on Wayland" first_frame || fail "the till ended before its first frame"
# The layout of the keyboard file, for cage and the till, but the model of the environment;
# what the file leaves empty is not set.
till_env="$(tr '\0' '\n' < "/proc/$(till_pid)/environ")"
for expected in XKB_DEFAULT_LAYOUT=de XKB_DEFAULT_VARIANT=nodeadkeys XKB_DEFAULT_MODEL=pc104; do
  grep -qx "$expected" <<<"$till_env" || fail "the till's environment lacks $expected"
done
grep -q '^XKB_DEFAULT_OPTIONS=' <<<"$till_env" && fail "an empty XKBOPTIONS was passed on"
kill -TERM "$kiosk_pid"
wait_kiosk_end "the start script did not end after it got SIGTERM"
[ "$status" -eq 0 ] || fail "after SIGTERM the start script ended with status $status, not 0"
[ "$(sqlite3 "$prog/ladora.db" 'PRAGMA integrity_check')" = ok ] || fail "the database is damaged after SIGTERM"

# --- 2. A sale on cage's X server, then "Computer ausschalten" --------------------------------
sqlite3 "$prog/ladora.db" "INSERT INTO products (name, barcode, comment, prize, supplies, valid, insertdate)
                           VALUES ('Honig', '7711', 'Vom Imker', 4.5, 10, 1, strftime('%s', 'now'))" ||
  fail "cannot add the product"
[ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$prog/ladora.db"
start_kiosk SDL_VIDEODRIVER=x11
wait_for "the till to start" loaded || fail "the till ended at start-up on X11"
DISPLAY="$(tr '\0' '\n' < "/proc/$(till_pid)/environ" | sed -n 's/^DISPLAY=//p')"
[ -n "$DISPLAY" ] || fail "cage gave the till no X display"
# cage's X server lets in its own user only, so every X client here runs as that user.
as_x() { timeout 20 "${as_user[@]}" env DISPLAY="$DISPLAY" "$@"; }
xdo() { as_x xdotool "$@"; }
window_id=""
found_window() { window_id="$(xdo search --onlyvisible --name '^Ladora$' 2>/dev/null | head -n 1)"; [ -n "$window_id" ]; }
wait_for "the till's window on cage's X server" found_window || fail "the till ended before its window showed"
focused() { xdo windowfocus "$window_id" 2>/dev/null; [ "$(xdo getwindowfocus 2>/dev/null)" = "$window_id" ]; }
wait_for "the till's window to take the focus" focused || fail "the till ended before its window took the focus"

# SDL takes keys only once its window has the focus and drops those that come before. A
# framing key is repeated until the till has taken an odd number of them and takes no more. On a
# loaded machine a key may only be slow to be reported, and then it and the repeated one make an
# empty barcode, which sells nothing; the next repetition is taken. A framing key alone opens no
# barcode for longer than a scanner's longest pause (0.2 s), so after the second's wait below the
# scans come whole, each with its own framing keys.
framing_keys() { count '^unmapped barcode key: 92$' "$work/out"; }
reading() {
  local taken
  taken="$(framing_keys)"
  [ $((taken % 2)) -eq 1 ] || return 1
  # Keys still on their way would be reported by then.
  sleep 1
  [ "$(framing_keys)" = "$taken" ]
}
for _ in $(seq 1 40); do
  reading && break
  xdo key Control_L
  for _ in $(seq 1 10); do [ $(($(framing_keys) % 2)) -eq 1 ] && break; sleep 0.05; done
done
reading || fail "the till took no framing key that opens a barcode"
xdo key --delay 40 Control_L 7 7 1 1 Control_L Control_L 7 7 1 1 Control_L
scanned() { [ "$(count '^barcode readed: 7711$' "$work/out")" -ge 2 ]; }
wait_for "two scans of 7711" scanned || fail "the till ended while scanning"
# The sale list turns yellow (changes not stored) once the line is on display.
line_shown() { as_x "$probe" "$window_id" 200 200 0; }
wait_for "the sale line on screen" line_shown || fail "the till ended before showing the sale"
xdo key space
saved() { [ "$(count '^save : product id = ' "$work/out")" -ge 1 ]; }
wait_for "the sale to be stored" saved || fail "the till ended while storing the sale"
# Escape leads to the main menu; there Up goes to its last entry, "Computer ausschalten".
xdo key --delay 100 Escape Up Return
wait_kiosk_end "the till did not end after \"Computer ausschalten\""
[ "$status" -eq 0 ] || fail "after \"Computer ausschalten\" the start script ended with status $status"
grep -q '^shutdown$' "$work/out" && fail "the till tried to shut the computer down"

db="$prog/ladora.db"
[ "$(sqlite3 "$db" 'SELECT number FROM trades')" = 2 ] || fail "trades: $(sqlite3 "$db" 'SELECT * FROM trades')"
[ "$(sqlite3 "$db" "SELECT supplies FROM products WHERE barcode = '7711'")" = 8 ] || fail "the stock is not 8"
shopt -s nullglob
exports=("$prog"/*.cvs)
[ "${#exports[@]}" -eq 3 ] || fail "expected three export files, found ${#exports[@]}: ${exports[*]}"
# Backups: one at each start, one before the export; the last one holds the sale.
copies=("$prog"/backup/ladora_*.db)
[ "${#copies[@]}" -ge 2 ] || fail "expected backups in $prog/backup, found: ${copies[*]}"
last="${copies[${#copies[@]} - 1]}"
[ "$(sqlite3 "$last" 'PRAGMA integrity_check')" = ok ] || fail "the last backup $last is damaged"
[ "$(sqlite3 "$last" 'SELECT number FROM trades')" = 2 ] || fail "the last backup $last lacks the sale"

# --- 3. The start script passes a status of the till's own on -------------------------------
mv "$prog/ladora" "$prog/ladora.real"
printf '#!/bin/sh\nexit 3\n' > "$prog/ladora"
chmod 755 "$prog/ladora"
start_kiosk
wait_kiosk_end "the start script did not end"
[ "$status" -eq 3 ] || fail "a program that ends with 3 made the start script end with $status"

echo "PASS: under cage the till came up full-screen on Wayland with the machine's layout and ended with 0 on SIGTERM;" \
     "on cage's X server it sold, stored, exported and ended with 0 without a shutdown"
