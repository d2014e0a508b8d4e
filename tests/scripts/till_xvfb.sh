#!/usr/bin/env bash
# The built till under a virtual X server, driven by xdotool as a scanner and a shop assistant
# drive it: an unknown barcode opens the editor, the new product is filled in and sold, scanned
# again, its count typed, the sale stored; then the main menu's "Computer ausschalten" ends the
# program. Afterwards the database and the three export files are checked.
#
# The program runs from a program directory of its own whose configuration has shutdownOnExit "0",
# read back with getfattr before the program is started: without that setting the till would
# power the computer off when it ends.
set -u
build="${1:?usage: till_xvfb.sh BUILD_DIR}"
run="$build/run"
source "$(dirname "$0")/lib/till_on_xvfb.sh"
till_test_setup till_xvfb "$run"

prog="$work/till"
make_program_dir "$run" "$prog" welcomeString1 "Willkommen" || exit 1

start_xvfb 161 230 1024x768x24 "$work/xvfb.log" || exit 1
export DISPLAY="$display"
xdo() { timeout 30 xdotool "$@"; }

start_till

if ! window_id="$(find_window '^Ladora$' "$till_pid")"; then
  kill -0 "$till_pid" 2>/dev/null || fail "the till ended at start-up"
  describe_windows
  fail "no visible till window"
fi
focus_window "$window_id"

count() { grep -c "$1" "$work/out" 2>/dev/null; }
lines_or_gone() { [ "$(count "$1")" -ge "$2" ] || till_gone; }
# Waits until the till's output holds at least $2 lines matching $1.
wait_lines() {
  local pattern="$1" want="$2" what="$3"
  wait_until 120 lines_or_gone "$pattern" "$want" || fail "timed out waiting for $what"
  [ "$(count "$pattern")" -ge "$want" ] || fail "the till ended while waiting for $what"
}
# SDL takes keys only once its window has the focus. A framing key is repeated until the till
# reports it. Alone it opens no barcode for long: once a scanner's longest pause (0.2 s) has
# passed, the next framing key opens a barcode of its own, so the first scan follows after more
# than that.
framing_key_taken() {
  xdo key Control_L
  # Long enough for a loaded machine: a key sent again while the first is on its way would end
  # the barcode at once.
  wait_until 20 lines_or_gone '^unmapped barcode key: 92$' 1
  [ "$(count '^unmapped barcode key: 92$')" -ge 1 ]
}
wait_until 120 framing_key_taken
[ "$(count '^unmapped barcode key: 92$')" -eq 1 ] || fail "the till did not take exactly one framing key"

# An unknown barcode: the sale page opens and the editor for a new product comes up.
sleep 0.3
xdo key --delay 60 Control_L 7 7 1 1 Control_L
wait_lines '^barcode readed: 7711$' 1 "the barcode 7711"
# The till's windows share one screen window; the main window says when it loses the keys to
# another of its windows and when it has them back.
wait_lines '^main window inactive$' 1 "the editor for the new product to open"
xdo type --delay 60 "Honig"
xdo key --delay 60 Tab
xdo type --delay 60 "4,5"
xdo key --delay 60 Tab
xdo type --delay 60 "Vom Imker"
xdo key --delay 60 Tab
xdo type --delay 60 "12"
xdo key --delay 60 Tab Return
wait_lines '^new id ' 1 "the new product to be stored"
wait_lines '^main window active$' 2 "the editor to close after saving"

# The same product scanned again (count 2), then the count 3 typed, then the sale stored.
xdo key --delay 80 Control_L 7 7 1 1 Control_L
wait_lines '^barcode readed: 7711$' 2 "the second scan"
# Keys reach the window in the order typed, and the window hands them on in that order.
xdo key 3
xdo key space
wait_lines '^save : product id ' 1 "the sale to be stored"

# Escape to the main menu; nothing is selected there yet, so Up lands on the last entry,
# "Computer ausschalten".
xdo key Escape
xdo key --delay 150 Up Return

status=""
wait_until 120 till_gone
if kill -0 "$till_pid" 2>/dev/null; then
  kill "$till_pid"; wait "$till_pid" 2>/dev/null; till_pid=""
  fail "the till did not end after \"Computer ausschalten\""
fi
wait "$till_pid"; status=$?
till_pid=""
[ "$status" -eq 0 ] || fail "the till ended with status $status"
grep -q '^shutdown$' "$work/out" && fail "the till tried to shut the computer down"

db="$prog/ladora.db"
[ -f "$db" ] || fail "no database $db"
products="$(sqlite3 -separator '|' "$db" "SELECT name, barcode, comment, printf('%.2f', prize), supplies, valid FROM products")"
[ "$products" = "Honig|7711|Vom Imker|4.50|9|1" ] ||
  fail "products table: expected 'Honig|7711|Vom Imker|4.50|9|1', got '$products'"
trades="$(sqlite3 -separator '|' "$db" "SELECT p.name, printf('%.2f', t.prize), t.number FROM trades t JOIN products p ON p.id = t.productid")"
[ "$trades" = "Honig|4.50|3" ] || fail "trades table: expected 'Honig|4.50|3', got '$trades'"

shopt -s nullglob
exports=("$prog"/*.cvs)
[ "${#exports[@]}" -eq 3 ] || fail "expected three export files, found ${#exports[@]}: ${exports[*]}"
stamp_re='[0-9]{1,2}_[0-9]{1,2}_[0-9]{4}_[0-9]{1,2}-[0-9]{1,2}'
produkte=("$prog"/Produkte_*.cvs)
verkaeufe=("$prog"/Verkaeufe_[0-9]*.cvs)
detail=("$prog"/Verkaeufe_Detailiert_*.cvs)
[ "${#produkte[@]}" -eq 1 ] && [ "${#verkaeufe[@]}" -eq 1 ] && [ "${#detail[@]}" -eq 1 ] ||
  fail "export file names: ${exports[*]}"
[[ "$(basename "${produkte[0]}")" =~ ^Produkte_${stamp_re}\.cvs$ ]] || fail "name ${produkte[0]}"
[[ "$(basename "${verkaeufe[0]}")" =~ ^Verkaeufe_${stamp_re}\.cvs$ ]] || fail "name ${verkaeufe[0]}"
[[ "$(basename "${detail[0]}")" =~ ^Verkaeufe_Detailiert_${stamp_re}\.cvs$ ]] || fail "name ${detail[0]}"

date_re='[0-9]{1,2}\.[0-9]{1,2}\.[0-9]{4}'
time_re="${date_re} [0-9]{1,2}:[0-9]{1,2}"
tab=$'\t'
check_lines() {
  local file="$1"; shift
  local -a lines
  mapfile -t lines < "$file"
  [ "${#lines[@]}" -eq "$#" ] || fail "$(basename "$file") has ${#lines[@]} lines, expected $#: $(cat "$file")"
  local i=0 re
  for re in "$@"; do
    [[ "${lines[$i]}" =~ ^${re}$ ]] || fail "$(basename "$file") line $((i + 1)) is '${lines[$i]}'"
    i=$((i + 1))
  done
}
check_lines "${produkte[0]}" "Barcode${tab}Name${tab}Kommentar${tab}Preis${tab}Bestand${tab}Eingefuegt" \
  "7711${tab}Honig${tab}Vom Imker${tab}4\.50${tab}9${tab}${time_re}"
check_lines "${verkaeufe[0]}" "Tag${tab}Summe" "${date_re}${tab}13\.50"
check_lines "${detail[0]}" "Datum${tab}Produkt${tab}Barcode${tab}Verkaufspreis${tab}Anzahl" \
  "${time_re}${tab}Honig${tab}7711${tab}4\.50${tab}3" "Summe${tab}13\.50" ""

echo "PASS: new product 7711 made in the editor and sold 3 times; stored, exported, ended without shutdown"
