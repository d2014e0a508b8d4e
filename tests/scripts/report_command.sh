#!/usr/bin/env bash
# ladora-report as the owner meets it: help, arguments that make no sense (status 2), a missing
# or damaged database (status 1, and nothing created), a period without sales (the page says
# so), the database named by the till's settings beside the program, and a report written while
# another connection is half-way through writing, which leaves the database as it was.
set -u
build="${1:?usage: report_command.sh BUILD_DIR}"
report="$(cd "$build" && pwd)/ladora-report"
nbsp=$'\xc2\xa0'  # between an amount and its "€"

skip() {
  echo "SKIP: $*"
  exit 77
}
command -v sqlite3 >/dev/null 2>&1 || skip "sqlite3 is not installed"
command -v setfattr >/dev/null 2>&1 || skip "setfattr (package attr) is not installed"
[ -x "$report" ] || { echo "FAIL: $report was not built"; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/report_command.XXXXXX")"
writer_pid=""
cleanup() {
  exec 3>&- 2>/dev/null
  [ -n "$writer_pid" ] && kill "$writer_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export TZ=Europe/Berlin

fail=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected \"$2\", got \"$3\""
    fail=1
  fi
}
contains() {  # contains WHAT FILE TEXT
  if ! grep -qF -- "$3" "$2"; then
    echo "FAIL: $1: \"$3\" not in $2"
    fail=1
  fi
}

# The till's schema and three sales: 6,25 € on 2.1.2027, 1,00 € on 31.12.2026 (a line of a
# product that is gone is left out), nothing before December.
db="$work/ladora.db"
sqlite3 "$db" <<'SQL'
CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT, barcode TEXT, comment TEXT, prize FLOAT, supplies INTEGER, valid INTEGER, insertdate DATE );
CREATE TABLE trades (id integer primary key, productid integer, prize float, date datetime, number integer);
CREATE INDEX trades_productid_index ON trades (productid);
CREATE INDEX trades_date_index ON trades (date);
INSERT INTO products VALUES (1, 'Apfel', '4001', '', '2.50', '3', '1', '1700000000');
INSERT INTO products VALUES (2, 'Brot', '4002', '', '1.25', '20', '1', '1700000000');
INSERT INTO trades VALUES (1, '1', '2.50', strftime('%s', '2027-01-02 10:00:00', 'utc'), '2');
INSERT INTO trades VALUES (2, '2', '1.25', strftime('%s', '2027-01-02 10:00:00', 'utc'), '1');
INSERT INTO trades VALUES (3, '2', '1.00', strftime('%s', '2026-12-31 23:59:59', 'utc'), '1');
INSERT INTO trades VALUES (4, '9', '5.00', strftime('%s', '2026-12-31 23:59:59', 'utc'), '1');
SQL

# 1. Help.
"$report" --help >"$work/out" 2>"$work/err"
check "--help status" 0 $?
contains "--help" "$work/out" "Aufruf: ladora-report [--database DATEI | --server VERBINDUNG] [--from JJJJ-MM-TT] [--to JJJJ-MM-TT]"

# 2. Arguments that make no sense: status 2, a message saying what is wrong, no page.
while IFS='|' read -r arguments message; do
  # shellcheck disable=SC2086
  (cd "$work" && "$report" --database "$db" $arguments >"$work/out" 2>"$work/err")
  check "status for '$arguments'" 2 $?
  contains "message for '$arguments'" "$work/err" "$message"
done <<'CASES'
--frm 2027-01-01|unbekannte Angabe „--frm“
stray|unbekannte Angabe „stray“
--from 2027-02-30|„2027-02-30“ ist kein Datum der Form JJJJ-MM-TT
--to 3.1.2027|„3.1.2027“ ist kein Datum der Form JJJJ-MM-TT
--from 2027-01-05 --to 2027-01-01|der erste Tag (5.1.2027) liegt nach dem letzten (1.1.2027)
--output|zu „--output“ fehlt der Wert
--output=|„--output“ ist leer
--server host=/nonexistent|„--database“ und „--server“ schließen einander aus
CASES
[ -e "$work/Bericht.html" ] && { echo "FAIL: a page was written for bad arguments"; fail=1; }

# 3. A missing database (not created by the report) and damaged ones: status 1 with the reason.
"$report" --database "$work/none.db" --output "$work/p.html" >"$work/out" 2>"$work/err"
check "status for a missing database" 1 $?
contains "missing database" "$work/err" "die Datenbank $work/none.db lässt sich nicht lesen: unable to open database file"
[ -e "$work/none.db" ] && { echo "FAIL: the report created a database"; fail=1; }
head -c 8192 /dev/urandom > "$work/noise.db"
"$report" --database "$work/noise.db" --output "$work/p.html" >"$work/out" 2>"$work/err"
check "status for a damaged database" 1 $?
contains "damaged database" "$work/err" "file is not a database"
# A real database whose pages past the first are overwritten.
sqlite3 "$work/broken.db" "CREATE TABLE trades (id integer primary key, productid integer, prize float, date datetime, number integer); CREATE INDEX trades_date_index ON trades (date); CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT, barcode TEXT, comment TEXT, prize FLOAT, supplies INTEGER, valid INTEGER, insertdate DATE); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO trades SELECT i, 1, 1.5, 1798000000 + i, 1 FROM n;"
dd if=/dev/urandom of="$work/broken.db" bs=4096 seek=2 count=40 conv=notrunc status=none
"$report" --database "$work/broken.db" --from 2026-12-01 --to 2026-12-31 --output "$work/p.html" >"$work/out" 2>"$work/err"
check "status for a malformed database" 1 $?
contains "malformed database" "$work/err" "lässt sich nicht lesen"
[ -e "$work/p.html" ] && { echo "FAIL: a page was written from an unreadable database"; fail=1; }

# 4. A period without sales: written, and the page says so.
"$report" --database "$db" --from 2020-01-01 --to 2020-01-31 --output "$work/empty.html" >"$work/out" 2>"$work/err"
check "status for an empty period" 0 $?
contains "empty period" "$work/empty.html" "Im Zeitraum 1.1.2020 bis 31.1.2020 wurde nichts verkauft."

# 5. The database the settings beside the program name, the default output in the working
#    directory, and the period's takings.
mkdir -p "$work/till/ConfigApp" "$work/till/data" "$work/here"
cp "$report" "$work/till/ladora-report"
cp "$db" "$work/till/data/shop.db"
: > "$work/till/ConfigApp/Ladora.cfg"
setfattr -n user.databasePath -v "data/shop.db" "$work/till/ConfigApp/Ladora.cfg" || skip "no user xattrs here"
setfattr -n user.reorderLevel -v "3" "$work/till/ConfigApp/Ladora.cfg"
(cd "$work/here" && "$work/till/ladora-report" --from 2026-12-31 --to 2027-01-03 >"$work/out" 2>"$work/err")
check "status with the settings' database" 0 $?
page="$work/here/Bericht.html"
contains "settings' database" "$page" "<h1>Bericht: 31.12.2026 bis 3.1.2027</h1>"
contains "period takings" "$page" "Zeitraum 31.12.2026 bis 3.1.2027</h3><div class=\"big\">7,25${nbsp}€</div><div>2 Verkäufe"
contains "reorder level from the settings" "$page" "höchstens 3 Stück"

# 5b. A shop server that does not answer: named on the command line, status 1 and no page;
#     from the settings, this till's own page, which says that it holds this till's sales only.
(cd "$work/here" && "$work/till/ladora-report" --server "host=$work/nosocket" --output "$work/shop.html" >"$work/out" 2>"$work/err")
check "status for a silent --server" 1 $?
contains "silent --server" "$work/err" "der Laden-Server lässt sich nicht lesen"
[ -e "$work/shop.html" ] && { echo "FAIL: a page was written without the named server"; fail=1; }
setfattr -n user.shopServer -v "host=$work/nosocket" "$work/till/ConfigApp/Ladora.cfg"
(cd "$work/here" && "$work/till/ladora-report" --from 2026-12-31 --to 2027-01-03 --output "$work/own.html" >"$work/out" 2>"$work/err")
check "status for a silent server of the settings" 0 $?
contains "silent server of the settings" "$work/err" "nur diese Kasse"
contains "own page's note" "$work/own.html" "Der Laden-Server war nicht erreichbar: dieser Bericht enthält nur die Verkäufe dieser Kasse."
contains "own page's takings" "$work/own.html" "<div class=\"big\">7,25${nbsp}€</div><div>2 Verkäufe"

# 6. Beside a writer half-way through a transaction (as the till is while it stores a sale):
#    the report reads what is committed and leaves the file as it was.
before="$(sha256sum < "$db")"
mkfifo "$work/feed"
sqlite3 "$db" < "$work/feed" >/dev/null 2>&1 &
writer_pid=$!
exec 3>"$work/feed"
echo "BEGIN IMMEDIATE; INSERT INTO trades VALUES (10, '1', '2.50', strftime('%s', '2027-01-02 11:00:00', 'utc'), '40');" >&3
# Wait until the writer holds its lock: another writer is then refused.
locked=0
for _ in $(seq 1 600); do
  if ! sqlite3 "$db" "BEGIN IMMEDIATE; ROLLBACK;" >/dev/null 2>&1; then locked=1; break; fi
  sleep 0.05
done
check "the writer holds its lock" 1 "$locked"
"$report" --database "$db" --from 2027-01-02 --to 2027-01-02 --output "$work/during.html" >"$work/out" 2>"$work/err"
check "status beside a writer" 0 $?
contains "beside a writer" "$work/during.html" "<div class=\"big\">6,25${nbsp}€</div><div>1 Verkauf</div>"
echo "ROLLBACK;" >&3
exec 3>&-
wait "$writer_pid"
writer_pid=""
check "database unchanged" "$before" "$(sha256sum < "$db")"

[ "$fail" -eq 0 ] && echo "PASS"
exit "$fail"
