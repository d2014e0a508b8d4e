#!/usr/bin/env bash
# Two built tills, each on a virtual X server of its own and each with its own database, sell
# from one PostgreSQL server that this script starts in a scratch directory: a product sold by
# keys on the first till, then on the second (which took the product from the server), both
# sales on the server once with the stock exact; the server killed (`pg_ctl stop -m immediate`),
# the first till sells on, the server started again holds that sale once with the stock exact;
# then "Computer ausschalten" on the first till exports the whole shop, each line naming its till.
#
# Every till runs from a program directory whose configuration has shutdownOnExit "0", read back
# with getfattr before the till is started: without it the till would power the computer off.
set -u
build="${1:?usage: shop_xvfb.sh BUILD_DIR}"
run="$build/run"
source "$(dirname "$0")/lib/till_on_xvfb.sh"
till_test_setup shop_xvfb "$run"

command -v psql >/dev/null 2>&1 || skip "psql is not installed"
pg_bin=""
for candidate in /usr/lib/postgresql/*/bin; do
  [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ] && pg_bin="$candidate"
done
[ -n "$pg_bin" ] || skip "the PostgreSQL server programs (initdb, pg_ctl) are not installed"

# Two of everything: tills, their X servers and program directories, numbered 1 and 2.
declare -A till_pids=() xvfb_pids=() displays=() windows=()
pg_dir=""
pg_running=""
shop_cleanup() {
  local n
  for n in "${!till_pids[@]}"; do kill "${till_pids[$n]}" 2>/dev/null; done
  for n in "${!xvfb_pids[@]}"; do kill "${xvfb_pids[$n]}" 2>/dev/null; done
  [ -n "$pg_running" ] && pg_ctl stop -m immediate >/dev/null 2>&1
  wait 2>/dev/null
  [ -n "$pg_dir" ] && rm -rf "$pg_dir"
  rm -rf "$work"
}
trap shop_cleanup EXIT

fail() {
  echo "FAIL: $*"
  local n
  for n in 1 2; do
    echo "--- till $n output (last lines) ---"; tail -n 40 "$work/out$n" 2>/dev/null
    echo "--- till $n errors ---"; tail -n 40 "$work/err$n" 2>/dev/null
  done
  echo "--- server log (last lines) ---"; tail -n 20 "$pg_dir/server.log" 2>/dev/null
  exit 1
}

# The server runs as an unprivileged user when the script runs as root (PostgreSQL refuses
# root), from a directory of its own that also holds its Unix socket; it listens on no network.
# The directory's path is short: a Unix socket's path has a limit of about a hundred bytes.
pg_dir="$(mktemp -d /tmp/shop-pg.XXXXXX)"
as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd "$pg_dir" && exec setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@")
  else
    (cd "$pg_dir" && exec "$@")
  fi
}
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null 2>&1 || skip "setpriv is not installed (needed to run the server as nobody)"
  chown nobody:"$(id -g nobody)" "$pg_dir" || skip "cannot hand $pg_dir to the user nobody"
fi
pg_ctl() { as_server_user "$pg_bin/pg_ctl" -D "$pg_dir/data" "$@"; }
as_server_user "$pg_bin/initdb" -D "$pg_dir/data" -U ladora -A trust -E UTF8 --locale=C --no-sync \
  >"$pg_dir/initdb.log" 2>&1 || { cat "$pg_dir/initdb.log"; skip "initdb failed"; }
start_server() {
  pg_ctl -l "$pg_dir/server.log" -w -t 120 \
    -o "-k $pg_dir -c listen_addresses='' -c port=5432 -c fsync=off" start >/dev/null
}
start_server || { tail -n 20 "$pg_dir/server.log"; skip "the PostgreSQL server did not start"; }
pg_running=1
sql() { timeout 30 psql -X -q -A -t -F '|' -h "$pg_dir" -p 5432 -U ladora -d "$1" -c "$2" 2>/dev/null; }
sql postgres "CREATE DATABASE ladora" >/dev/null || fail "cannot create the database ladora"
shop_server="host=$pg_dir port=5432 dbname=ladora user=ladora"

# Till 1 brings the product range; till 2 starts with an empty file and takes it from the server.
mkdir -p "$work/prog1" "$work/prog2"
sqlite3 "$work/prog1/ladora.db" <<'SQL' || fail "cannot seed till 1's database"
CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT, barcode TEXT, comment TEXT, prize FLOAT, supplies INTEGER, valid INTEGER, insertdate DATE );
CREATE TABLE trades (id integer primary key, productid integer, prize float, date datetime, number integer);
CREATE INDEX trades_productid_index ON trades (productid);
CREATE INDEX trades_date_index ON trades (date);
INSERT INTO products VALUES (1, 'Apfel', '4001', 'Boskop', '2.50', '20', '1', '1700000000');
INSERT INTO products VALUES (2, 'Brot', '4002', '', '1.25', '10', '1', '1700000000');
SQL
for n in 1 2; do
  make_program_dir "$run" "$work/prog$n" shopServer "$shop_server" tillName "Kasse $n" || exit 1
done

count() { grep -c "$2" "$work/out$1" 2>/dev/null; }
gone() { ! kill -0 "${till_pids[$1]}" 2>/dev/null; }
lines_or_gone() { [ "$(count "$1" "$2")" -ge "$3" ] || gone "$1"; }
# Waits until till $1's output holds at least $3 lines matching $2.
wait_lines() {
  local n="$1" pattern="$2" want="$3" what="$4"
  wait_until 180 lines_or_gone "$n" "$pattern" "$want" || fail "timed out waiting for $what"
  [ "$(count "$n" "$pattern")" -ge "$want" ] || fail "till $n ended while waiting for $what"
}
xdo() { local n="$1"; shift; DISPLAY="${displays[$n]}" timeout 30 xdotool "$@"; }

# Starts till $1 on an X server of its own, waits for its window and gives it the keys. SDL takes
# keys only once its window has the focus: a framing key is repeated until the till reports it.
framing_key_taken() {
  xdo "$1" key Control_L
  # Long enough for a loaded machine: a key sent again while the first is on its way would end
  # the barcode at once.
  wait_until 20 lines_or_gone "$1" '^unmapped barcode key: 92$' 1
  [ "$(count "$1" '^unmapped barcode key: 92$')" -ge 1 ]
}
start_shop_till() {
  local n="$1" asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  start_xvfb 0 0 1024x768x24 "$work/xvfb$n.log" || exit 1
  xvfb_pids[$n]="$xvfb_pid"
  displays[$n]="$display"
  mkdir -p "$work/cwd$n"
  # Started from elsewhere on purpose: the till makes its own directory the working directory.
  ( cd "$work/cwd$n" && exec env DISPLAY="$display" SDL_AUDIODRIVER=dummy ASAN_OPTIONS="$asan_options" \
      "$work/prog$n/ladora" ) >"$work/out$n" 2>"$work/err$n" &
  till_pids[$n]=$!
  local id
  if ! id="$(DISPLAY="$display" find_window '^Ladora$' "${till_pids[$n]}")"; then
    gone "$n" && fail "till $n ended at start-up"
    DISPLAY="$display" describe_windows
    fail "no visible window of till $n"
  fi
  windows[$n]="$id"
  DISPLAY="$display" focus_window "$id" || fail "till $n's window never took the focus"
  wait_until 120 framing_key_taken "$n" || fail "till $n took no framing key"
  [ "$(count "$n" '^unmapped barcode key: 92$')" -eq 1 ] || fail "till $n did not take exactly one framing key"
}

# Sells one Apfel on till $1 by keys: the scan opens the sale with the product, space stores it.
# $2 is the number of sales the till has stored afterwards.
sell_apfel() {
  local n="$1" sales="$2"
  # The last framing key (or scan) lies further back than a scanner's longest pause (0.2 s), so
  # the scan's framing key opens a barcode of its own.
  sleep 0.3
  xdo "$n" key --delay 60 Control_L 4 0 0 1 Control_L
  wait_lines "$n" '^barcode readed: 4001$' "$sales" "till $n to read the scan of 4001"
  xdo "$n" key space
  wait_lines "$n" '^save : product id ' "$sales" "till $n to store sale $sales"
}

server_is() { [ "$(sql ladora "$1")" = "$2" ]; }
# Waits until the query $1 on the server answers $2.
wait_server() {
  wait_until 180 server_is "$1" "$2" ||
    fail "the server's answer to \"$1\" is '$(sql ladora "$1")', expected '$2' ($3)"
}
till_is() { [ "$(sqlite3 -cmd '.timeout 5000' "$work/prog$1/ladora.db" "$2" 2>/dev/null)" = "$3" ]; }
wait_till() {
  wait_until 180 till_is "$1" "$2" "$3" ||
    fail "till $1's answer to \"$2\" is '$(sqlite3 -cmd '.timeout 5000' "$work/prog$1/ladora.db" "$2" 2>&1)', expected '$3' ($4)"
}

sales_by_till="SELECT k.name || ':' || count(*) || ':' || sum(t.number) FROM trades t JOIN tills k ON k.id = t.till
  JOIN products p ON p.id = t.productid WHERE p.barcode = '4001' GROUP BY k.name ORDER BY k.name"
stock="SELECT supplies FROM products WHERE barcode = '4001'"
doubled="SELECT count(*) FROM (SELECT till, date, productid FROM trades GROUP BY till, date, productid HAVING count(*) > 1) d"

start_shop_till 1
wait_lines 1 '^shop server reached$' 1 "till 1 to reach the shop server"
wait_server "SELECT string_agg(barcode || ':' || supplies, ',' ORDER BY barcode) FROM products" "4001:20,4002:10" \
  "till 1's range on the server"
start_shop_till 2
wait_lines 2 '^shop server reached$' 1 "till 2 to reach the shop server"
wait_till 2 "SELECT name || ':' || supplies FROM products WHERE barcode = '4001'" "Apfel:20" "the server's range on till 2"

sell_apfel 1 1
wait_server "$sales_by_till" "Kasse 1:1:1" "till 1's sale"
wait_server "$stock" 19 "the stock after till 1's sale"

# Till 2 knows the product from the server: the scan sells it instead of opening the editor.
sell_apfel 2 1
[ "$(count 2 '^main window inactive$')" -eq 0 ] || fail "the scan on till 2 opened another window (the editor?)"
wait_server "$sales_by_till" $'Kasse 1:1:1\nKasse 2:1:1' "both tills' sales"
wait_server "$stock" 18 "the stock after both sales"
wait_till 1 "$stock" 18 "till 2's sale shown on till 1"

# The server goes away at once, as on a power cut; till 1 sells on from its own file.
pg_ctl -m immediate -w stop >/dev/null || fail "pg_ctl stop -m immediate failed"
pg_running=""
sell_apfel 1 2
wait_till 1 "SELECT count(*) || ':' || sum(number) FROM trades" "2:2" "till 1 to store the sale while the server is away"
start_server || fail "the PostgreSQL server did not start again"
pg_running=1
wait_server "$sales_by_till" $'Kasse 1:2:2\nKasse 2:1:1' "till 1's sale from the outage"
wait_server "$stock" 17 "the stock after the outage"
wait_till 1 "SELECT count(*) FROM shop_outbox" 0 "till 1's queue to be sent"
[ "$(sql ladora "$doubled")" = 0 ] || fail "a sale is on the server twice: $(sql ladora 'SELECT * FROM trades')"
[ "$(sql ladora "SELECT count(*) FROM trades")" = 3 ] || fail "the server holds other sales: $(sql ladora 'SELECT * FROM trades')"

# Escape to the main menu; nothing is selected there yet, so Up lands on the last entry,
# "Computer ausschalten". With the server reachable and nothing queued the export is the shop's.
xdo 1 key Escape
xdo 1 key --delay 150 Up Return
wait_until 180 gone 1 || fail "till 1 did not end after \"Computer ausschalten\""
wait "${till_pids[1]}"; status=$?
unset 'till_pids[1]'
[ "$status" -eq 0 ] || fail "till 1 ended with status $status"
grep -q '^shutdown$' "$work/out1" && fail "till 1 tried to shut the computer down"

shopt -s nullglob
detail=("$work"/prog1/Verkaeufe_Detailiert_*.cvs)
[ "${#detail[@]}" -eq 1 ] || fail "expected one file of lines by sale, found: $(ls "$work/prog1")"
tab=$'\t'
time_re='[0-9]{1,2}\.[0-9]{1,2}\.[0-9]{4} [0-9]{1,2}:[0-9]{1,2}'
line_re="^${time_re}${tab}Apfel${tab}4001${tab}2\.50${tab}1${tab}(Kasse [12])$"
declare -A lines_of=()
while IFS= read -r line; do
  [[ "$line" =~ $line_re ]] && lines_of[${BASH_REMATCH[1]}]=$((${lines_of[${BASH_REMATCH[1]}]:-0} + 1))
done <"${detail[0]}"
[ "${lines_of[Kasse 1]:-0}" -eq 2 ] && [ "${lines_of[Kasse 2]:-0}" -eq 1 ] ||
  fail "the lines by sale do not name both tills (2 lines of Kasse 1, 1 of Kasse 2): $(cat "${detail[0]}")"

echo "PASS: two tills under Xvfb sold 4001 on one PostgreSQL server (stock 20 -> 17), till 1 sold through" \
  "the server's outage, each sale stored once; the shop's export names both tills"
