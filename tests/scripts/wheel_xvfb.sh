#!/usr/bin/env bash
# The built till under a virtual X server at 1024x768 and at 1920x1080, driven by xdotool and read
# back from the server's frame buffer file:
#  - the mouse wheel scrolls the product overview (a hundred products) and the sale list (a
#    stored sale of sixty lines) by whole rows, three a notch, both ways: the list's rows are
#    drawn again, pixel for pixel, as many rows higher or lower, and the focus and selection stay
#    on their row; on the main menu, whose three entries fit, it changes nothing, and the
#    selection stays where the keys put it;
#  - Page Down and Page Up move both lists' view by a page of whole rows and leave the focus
#    row where it was;
#  - while another program holds the database's write lock, a stored sale (space) brings the
#    notice strip along the bottom after the save has waited 300 ms, drawn as the notice line
#    draws "Verkauf wird gespeichert …" (a probe program shows that line alone on the same
#    screen first); once the lock is let go the sale is in the database and the strip goes.
# Every step waits for the state it expects, with a generous limit for a loaded machine.
#
# The program runs from a program directory of its own whose configuration has shutdownOnExit
# "0", read back with getfattr before the program is started; it is ended with SIGTERM.
set -u
build="${1:?usage: wheel_xvfb.sh BUILD_DIR}"
run="$build/run"
source "$(dirname "$0")/lib/till_on_xvfb.sh"
till_test_setup wheel_xvfb "$run"
command -v python3 >/dev/null 2>&1 || skip "python3 is not installed"
command -v mkfifo >/dev/null 2>&1 || skip "mkfifo is not installed"
probe="$build/tests/notice_probe"
[ -x "$probe" ] || { echo "FAIL: $probe was not built"; exit 1; }
views="$(dirname "$0")/lib/list_view.py"
framebuffer="$(dirname "$0")/lib/framebuffer.py"

prog="$work/till"
make_program_dir "$run" "$prog" || exit 1
db="$prog/ladora.db"
xdo() { timeout 30 xdotool "$@"; }
view() { python3 "$views" "$@"; }
lines() { grep -c "$1" "$work/out" 2>/dev/null; }
# Processes of this test beside the till and Xvfb: the notice probe, the lock's holder and the
# notice's watcher. Each is ended by its own process id.
probe_pid=""
lock_pid=""
watcher=""
stop_helpers() {
  local pid
  for pid in "$probe_pid" "$lock_pid" "$watcher"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  probe_pid=""
  lock_pid=""
  watcher=""
}
trap 'stop_helpers; till_test_cleanup' EXIT

stop_till() {
  kill -TERM "$till_pid" 2>/dev/null
  wait_until 120 till_gone || fail "the till did not end after SIGTERM"
  wait "$till_pid" 2>/dev/null
  till_pid=""
}

# The scanner's opening framing key, repeated until the till has taken one (SDL drops the keys
# that come before its window has the focus). Alone, the barcode it opens is given up by the
# first key after a scanner's longest pause, and that key is handled as usual.
framing_key() {
  xdo key Control_L
  wait_until 20 at_least '^unmapped barcode key: 92$' 1
  [ "$(lines '^unmapped barcode key: 92$')" -ge 1 ]
}
at_least() { [ "$(lines "$1")" -ge "$2" ] || till_gone; }
start_till_on_screen() {
  start_till
  window_id="$(find_window '^Ladora$' "$till_pid")" || fail "no visible till window"
  focus_window "$window_id" || fail "the till's window did not take the focus"
  wait_until 120 framing_key || fail "the till took no framing key"
}

# A scan; when the machine is slow enough to part its keys by more than a scanner's longest
# pause, the till gives the barcode up with the digits it had, and the scan is made again once
# the barcode its last framing key opened has outlived that pause too. (A lone framing key's
# empty barcode, given up by the next key, is no failed scan.)
scan() {
  local code="$1" taken given attempt
  for attempt in 1 2 3 4 5; do
    [ "$attempt" -gt 1 ] && sleep 0.3
    taken="$(lines "^barcode readed: $code\$")"
    given="$(lines '^barcode given up (.*): [0-9]')"
    xdo key --delay 40 Control_L $(echo "$code" | sed 's/./& /g') Control_L
    wait_until 120 scan_answered "$code" "$taken" "$given" || fail "no answer to the scan of $code"
    [ "$(lines "^barcode readed: $code\$")" -gt "$taken" ] && return 0
  done
  fail "the till gave up every scan of $code"
}
scan_answered() {
  [ "$(lines "^barcode readed: $1\$")" -gt "$2" ] || [ "$(lines '^barcode given up (.*): [0-9]')" -gt "$3" ] || till_gone
}

trades() { sqlite3 -cmd ".timeout 5000" "$db" "SELECT count(*) FROM trades" 2>/dev/null; }
# Whether another connection could take the write lock now.
write_locked() { ! sqlite3 "$db" "BEGIN IMMEDIATE; ROLLBACK;" 2>/dev/null; }

# Seeds the till's own database (made at its first start): a hundred products with stock 1 to
# 100, which the overview lists in that order, the bread sold at the end, and a sale of sixty
# lines stored an hour ago.
seed() {
  start_till
  wait_until 120 schema_or_gone || fail "the till made no database"
  till_gone && fail "the till ended at its first start"
  find_window '^Ladora$' "$till_pid" >/dev/null || fail "no visible till window"
  stop_till
  sqlite3 "$db" "
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)
    INSERT INTO products (name, barcode, comment, prize, supplies, valid, insertdate)
      SELECT printf('Artikel %03d', i), 2000 + i, '', 1.25, i, 1, strftime('%s', 'now') FROM n;
    INSERT INTO products (name, barcode, comment, prize, supplies, valid, insertdate)
      VALUES ('Brot', '1001', '', 2.5, 500, 1, strftime('%s', 'now'));
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
    INSERT INTO trades (productid, prize, date, number)
      SELECT i, 1.25, strftime('%s', 'now') - 3600, 1 + i % 9 FROM n;" || fail "cannot seed the database"
  cp "$db" "$work/seeded.db"
}
schema_or_gone() {
  [ "$(sqlite3 -cmd ".timeout 5000" "$db" "SELECT count(*) FROM sqlite_master WHERE name IN ('products', 'trades')" 2>/dev/null)" = 2 ] ||
    till_gone
}

# presses KEY N: the key pressed N times.
presses() {
  local key="$1" n="$2" keys=()
  for _ in $(seq 1 "$n"); do keys+=("$key"); done
  [ "$n" -gt 0 ] && xdo key --delay 30 "${keys[@]}"
}

# The main menu's entries fit its page, so the wheel scrolls nothing there; nor does it move the
# selection that the keys make.
check_main_menu() {
  local screen="$1" w="$2" h="$3"
  xdo mousemove $((w / 2)) $((h * 3 / 4))
  xdo key Escape
  view save "$screen" "$work/menu0" 120 white || fail "the main menu did not open"
  xdo key Down
  view save "$screen" "$work/menu" 120 white not "$work/menu0" || fail "Down selected no entry"
  xdo click --repeat 2 --delay 80 5
  xdo click 4
  # Down and Up again: once the screen is back the wheel's turns before them have been handled.
  xdo key Down
  view changed "$screen" "$work/menu" 120 || fail "Down after the wheel changed nothing on the main menu"
  xdo key Up
  view same "$screen" "$work/menu" 120 || fail "the wheel scrolled the main menu or moved its selection"
  echo "main menu: the wheel changed nothing, the selection stayed"
}

# The overview from the main menu ("Produkt Uebersicht"): the focus row two rows above the foot
# of the page, then the wheel two notches down and back, then a page down and a notch up (the
# rows that were the last three whole rows stand at the top), then a page up.
check_overview() {
  local screen="$1" w="$2" h="$3" count top height x y focus
  xdo key Home Down Return
  view save "$screen" "$work/over0" 120 list || fail "the product overview did not open"
  read -r count top height _ _ _ < <(view rows "$work/over0")
  [ "$count" -ge 9 ] || fail "only $count whole rows on the overview"
  focus=$((count - 2))
  x=$((w * 3 / 10))
  y=$((top + height * 5 / 2))
  xdo mousemove "$x" "$y"
  presses Down $((focus + 1))
  view save "$screen" "$work/over" 120 list focus "$focus" || fail "the focus did not come to row $focus"
  echo "product overview: $count whole rows of $height pixels, focus on row $focus"
  xdo click --repeat 2 --delay 80 5
  view scrolled "$screen" "$work/over" 6 120 "$x" "$y" || fail "two notches down did not scroll the overview six rows"
  xdo click --repeat 2 --delay 80 4
  view scrolled "$screen" "$work/over" 0 120 "$x" "$y" || fail "two notches up did not scroll the overview back"
  xdo key Next
  xdo click 4
  view scrolled "$screen" "$work/over" $((count - 3)) 120 "$x" "$y" ||
    fail "Page Down did not move the overview a page of $count rows, or moved its focus"
  xdo key Prior
  view scrolled "$screen" "$work/over" 0 120 "$x" "$y" || fail "Page Up did not move the overview back"
}

# The stored sale of sixty lines (the left arrow on the welcome page), shown at its end with the
# focus on its last line: the focus moved to the second row on the page, then the wheel a notch
# up and back, then a page up and a notch down, then a page down (against the end).
check_sale_list() {
  local screen="$1" w="$2" h="$3" count top height focus x y
  xdo key Escape Home Return Left
  view save "$screen" "$work/sale0" 120 list || fail "the stored sale was not shown"
  read -r count top height _ _ focus < <(view rows "$work/sale0")
  [ "$focus" -eq $((count - 1)) ] || fail "the stored sale's last line is not the focus row at the foot ($focus of $count)"
  [ "$count" -ge 6 ] && [ $((2 * count)) -le 60 ] || fail "$count whole rows on the sale page"
  x=$((w * 2 / 5))
  y=$((top + height * 3 / 2))
  xdo mousemove "$x" "$y"
  presses Up $((count - 2))
  view save "$screen" "$work/sale" 120 list focus 1 || fail "the focus did not come to the second row"
  echo "sale list: $count whole rows of $height pixels, focus on row 1"
  xdo click 4
  view scrolled "$screen" "$work/sale" -3 120 "$x" "$y" || fail "a notch up did not scroll the sale list three rows"
  xdo click 5
  view scrolled "$screen" "$work/sale" 0 120 "$x" "$y" || fail "a notch down did not scroll the sale list back"
  xdo key Prior
  xdo click 5
  view scrolled "$screen" "$work/sale" $((3 - count)) 120 "$x" "$y" ||
    fail "Page Up did not move the sale list a page of $count rows, or moved its focus"
  xdo key Next
  view scrolled "$screen" "$work/sale" 0 120 "$x" "$y" || fail "Page Down did not move the sale list back to its end"
  # The sale is left as it was stored.
  xdo key Escape
}

# A new sale of one bread, stored while another program holds the write lock: the notice strip
# comes no sooner than 300 ms after space, and goes once the lock is let go and the sale stored.
check_pending_save() {
  local screen="$1" before start seen released shown held watched attempt
  before="$(trades)"
  scan 1001
  view shows "$screen" 120 200 200 0 0.2 || fail "the sale of the bread is not shown"
  for attempt in 1 2 3; do
    rm -f "$work/lock.fifo"
    mkfifo "$work/lock.fifo"
    sqlite3 "$db" <"$work/lock.fifo" >"$work/lock.out" 2>&1 &
    lock_pid=$!
    exec 4>"$work/lock.fifo"
    echo ".timeout 60000" >&4
    echo "BEGIN IMMEDIATE;" >&4
    wait_until 120 write_locked || fail "the database's write lock was not taken"
    # The watcher looks at the screen before space is pressed, so the time it saw the strip
    # at is no later than a look after space could be.
    rm -f "$work/watching" "$work/seen"
    view notice "$screen" 120 shown "$work/notice-$geometry" "$work/watching" "$work/seen" >"$work/watcher" &
    watcher=$!
    wait_until 120 test -e "$work/watching" || fail "the notice's watcher did not start"
    start="$(date +%s%N)"
    xdo key space
    wait "$watcher"
    watched=$?
    watcher=""
    cat "$work/watcher"
    [ "$watched" -eq 0 ] || fail "no notice of the pending save"
    seen="$(cat "$work/seen")"
    echo "ROLLBACK;" >&4
    exec 4>&-
    wait "$lock_pid"
    lock_pid=""
    released="$(date +%s%N)"
    shown=$(((seen - start) / 1000000))
    held=$(((released - start) / 1000000))
    [ "$shown" -ge 300 ] || fail "the notice came $shown ms after space, before the save had waited 300 ms"
    echo "pending save: the notice seen $shown ms after space, the lock let go after $held ms"
    wait_until 120 stored_or_refused "$before" "$held" || fail "the sale was not stored after the lock was let go"
    [ "$(trades)" -gt "$before" ] && break
    # The till waits 3 s for a lock; a machine this slow let that pass: the save failed, the
    # alert says so. Answered, the sale is still on display and stored again.
    echo "pending save: the lock was held $held ms, longer than the till waits; again"
    xdo key Return
  done
  [ "$(trades)" -eq $((before + 1)) ] || fail "the bread's sale is not stored once: $(trades) lines, $before before"
  [ "$(sqlite3 "$db" "SELECT t.number FROM trades t JOIN products p ON p.id = t.productid WHERE p.barcode = '1001'")" = 1 ] ||
    fail "the stored line is not one bread"
  view notice "$screen" 120 gone || fail "the notice stayed after the sale was stored"
}
stored_or_refused() {
  [ "$(trades)" -gt "$1" ] && return 0
  [ "$2" -ge 2500 ] && [ "$(python3 "$framebuffer" count "$screen" 210 30 30)" -gt 200 ]
}

seeded=""
for geometry in 1024x768x24 1920x1080x24; do
  echo "--- $geometry"
  size="${geometry%x24}"
  w="${size%x*}"
  h="${size#*x}"
  mkdir -p "$work/fb-$geometry"
  xvfb_extra="-fbdir $work/fb-$geometry"
  start_xvfb 0 0 "$geometry" "$work/xvfb.log" || exit 1
  export DISPLAY="$display"
  screen="$work/fb-$geometry/Xvfb_screen0"

  [ -n "$seeded" ] || { seed; seeded=1; }
  cp "$work/seeded.db" "$db"

  # The notice line's picture: the line alone, shown by the probe on this screen.
  "$probe" >"$work/probe.out" 2>&1 &
  probe_pid=$!
  view notice "$screen" 120 shown "$work/notice-$geometry" || fail "the probe showed no notice line"
  stop_helpers

  start_till_on_screen
  check_main_menu "$screen" "$w" "$h"
  check_overview "$screen" "$w" "$h"
  check_sale_list "$screen" "$w" "$h"
  check_pending_save "$screen"
  till_gone && fail "the till ended"
  stop_till
  grep -q '^shutdown$' "$work/out" && fail "the till tried to shut the computer down"
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
echo "PASS: the wheel and the page keys scroll by whole rows and keep the focus; a pending save is shown"
