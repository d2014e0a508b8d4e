#!/usr/bin/env bash
# The maintenance commands of the package, ladora-restore, ladora-copy-out and ladora-config,
# run from the source tree against a scratch root (LADORA_ROOT) with a stand-in for systemctl
# that keeps the till's state in a file and logs what it is asked. Each command's help, its
# wrong uses (status 2) and failures (status 1, with the reason, and nothing changed), and
# what it does when it succeeds.
# Exit status 77: not root (the commands are root's), or a tool they need is missing.
set -u
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "the maintenance commands are for root"
for tool in sqlite3 setfattr getfattr cmp; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

work="$(mktemp -d "${TMPDIR:-/tmp}/maintenance.XXXXXX")"
stick=""
cleanup() {
  [ -n "$stick" ] && umount "$stick" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -s "$work/err" ] && { echo "--- its errors ---"; cat "$work/err"; }; exit 1; }

root="$work/root"
data="$root/var/lib/ladora"
cfg="$root/opt/ladora/ConfigApp/Ladora.cfg"
mkdir -p "$root/opt/ladora/ConfigApp" "$data/backup" "$data/export"
: > "$cfg"
setfattr -n user.databasePath -v /var/lib/ladora/ladora.db "$cfg" &&
  setfattr -n user.csvExportPath -v /var/lib/ladora/export "$cfg" ||
  skip "no user xattrs in $work"
chown nobody:nogroup "$data"
chmod 0750 "$data"

# The stand-in for systemctl: "is-active" answers from the state file, "stop" and "start" set it.
cat > "$work/systemctl" <<'STUB'
#!/bin/sh
echo "$*" >> "$LADORA_TEST_DIR/systemctl.log"
case "$1" in
  is-active) [ "$(cat "$LADORA_TEST_DIR/state")" = active ] ;;
  stop) echo inactive > "$LADORA_TEST_DIR/state" ;;
  start) echo active > "$LADORA_TEST_DIR/state" ;;
  list-jobs) cat "$LADORA_TEST_DIR/jobs" 2>/dev/null ;;
esac
STUB
chmod 755 "$work/systemctl"
echo active > "$work/state"

# Runs a command of the package; its output lands in $work/out and $work/err, its status in $status.
run() {
  local command="$1"; shift
  LADORA_ROOT="$root" LADORA_SYSTEMCTL="$work/systemctl" LADORA_TEST_DIR="$work" \
    "$source_dir/packaging/$command" "$@" >"$work/out" 2>"$work/err"
  status=$?
}
expect() {
  local want="$1" text="$2" what="$3"
  [ "$status" -eq "$want" ] || fail "$what: status $status, expected $want"
  grep -qF -- "$text" "$work/out" "$work/err" || fail "$what: no '$text' in its output: $(cat "$work/out")"
}

make_db() {
  sqlite3 "$1" "CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT); CREATE TABLE trades (id INTEGER PRIMARY KEY, productid INT);
                INSERT INTO products (name) VALUES ('$2');"
}
make_db "$data/ladora.db" "heute"
make_db "$data/backup/ladora_2026-12-20_09-00-00.db" "vorgestern"
make_db "$data/backup/ladora_2026-12-21_09-05-00.db" "gestern"
head -c 4096 /dev/urandom > "$work/damaged.db"
sqlite3 "$work/other.db" "CREATE TABLE notes (text TEXT)"

# Wrong uses and failures: status, the reason, and the database and the till left as they were.
while IFS='|' read -r command arguments want text; do
  [ -n "$command" ] || continue
  eval "args=($arguments)"
  : > "$work/systemctl.log"
  run "$command" "${args[@]}"
  expect "$want" "$text" "$command $arguments"
  [ "$(sqlite3 "$data/ladora.db" 'SELECT name FROM products')" = heute ] || fail "$command $arguments changed the database"
  [ "$(cat "$work/state")" = active ] || fail "$command $arguments left the till stopped"
  grep -qE '^(stop|start)' "$work/systemctl.log" && fail "$command $arguments stopped or started the till"
done <<CASES
ladora-restore|--help|0|Usage: ladora-restore BACKUP
ladora-restore||2|expected one BACKUP, got 0
ladora-restore|a b|2|expected one BACKUP, got 2
ladora-restore|--force|2|unknown option --force
ladora-restore|"$work/missing.db"|1|no backup file $work/missing.db
ladora-restore|"$work/damaged.db"|1|is no sound database
ladora-restore|"$work/other.db"|1|is no database of the till
ladora-restore|"$data/ladora.db"|1|is the database itself
ladora-copy-out|--help|0|Usage: ladora-copy-out DIRECTORY
ladora-copy-out||2|expected one DIRECTORY, got 0
ladora-copy-out|"$work/nostick"|1|is no directory (is the stick mounted?
ladora-copy-out|"$data/export"|1|lies on the same disk as the till's data
ladora-config|--help|0|Usage: ladora-config
ladora-config|nosuch|2|no setting nosuch
ladora-config|shutdownOnExit 2|2|shutdownOnExit is 1 (power off) or 0 (do not), not '2'
ladora-config|a b c|2|expected at most NAME and VALUE
CASES

# --- ladora-restore: the till stopped, the copy in place with the data directory's owner, the
# old database and its journal kept aside, the till started again.
# (Made only now: SQLite deletes a journal it cannot read when the checks above open the file.)
echo "journal of the old file" > "$data/ladora.db-journal"
: > "$work/systemctl.log"
run ladora-restore "$data/backup/ladora_2026-12-21_09-05-00.db"
expect 0 "Restored $data/backup/ladora_2026-12-21_09-05-00.db as $data/ladora.db" "ladora-restore of a backup"
[ "$(grep -E '^(stop|start)' "$work/systemctl.log" | tr '\n' ' ')" = "stop ladora.service start ladora.service " ] ||
  fail "the till was not stopped and started again: $(cat "$work/systemctl.log")"
[ "$(sqlite3 "$data/ladora.db" 'SELECT name FROM products')" = gestern ] || fail "the backup is not in place"
[ "$(stat -c '%U:%G %a' "$data/ladora.db")" = "nobody:nogroup 640" ] ||
  fail "the restored database is $(stat -c '%U:%G %a' "$data/ladora.db")"
[ ! -e "$data/ladora.db-journal" ] || fail "the old file's journal was left beside the restored one"
shopt -s nullglob
kept=("$data"/ladora.db.before-restore-*)
[ "${#kept[@]}" -eq 2 ] || fail "expected the old database and its journal kept aside, found: ${kept[*]}"
[ "$(sqlite3 "${kept[0]}" 'SELECT name FROM products')" = heute ] || fail "the kept database is not the old one"
[ -z "$(ls -A "$data" | grep '^\.restore')" ] || fail "a temporary copy was left in $data"

# A till that was not running is not started.
echo inactive > "$work/state"
: > "$work/systemctl.log"
run ladora-restore "$data/backup/ladora_2026-12-20_09-00-00.db"
expect 0 "Restored" "ladora-restore with the till stopped"
grep -qE '^(stop|start)' "$work/systemctl.log" && fail "a stopped till was stopped or started: $(cat "$work/systemctl.log")"
[ "$(sqlite3 "$data/ladora.db" 'SELECT name FROM products')" = vorgestern ] || fail "the second backup is not in place"

# --- ladora-copy-out onto another file system: the exports, the report, the newest backup.
printf 'a\tb\n' > "$data/export/Produkte_21_12_2026_18-0.cvs"
printf 'c\td\n' > "$data/export/Verkaeufe_21_12_2026_18-0.cvs"
echo '<html></html>' > "$data/export/Bericht.html"
stick="$work/stick"
mkdir "$stick"
if mount -t tmpfs -o size=8m ladora-test-stick "$stick" 2>/dev/null; then
  run ladora-copy-out "$stick"
  expect 0 "Copied 4 files to $stick/ladora_" "ladora-copy-out to a mounted file system"
  copied=("$stick"/ladora_*/)
  [ "${#copied[@]}" -eq 1 ] || fail "expected one directory on the stick, found: ${copied[*]}"
  for name in Produkte_21_12_2026_18-0.cvs Verkaeufe_21_12_2026_18-0.cvs Bericht.html; do
    cmp -s "$data/export/$name" "${copied[0]}$name" || fail "$name was not copied whole"
  done
  cmp -s "$data/backup/ladora_2026-12-21_09-05-00.db" "${copied[0]}ladora_2026-12-21_09-05-00.db" ||
    fail "the newest backup was not copied: $(ls "${copied[0]}")"
  [ ! -e "${copied[0]}ladora_2026-12-20_09-00-00.db" ] || fail "an older backup was copied too"
  stick_done="checked"
else
  stick_done="not checked (cannot mount a tmpfs here)"
fi

# --- ladora-config: every setting, one, and a change shown back as text.
run ladora-config
expect 0 "databasePath    /var/lib/ladora/ladora.db" "ladora-config"
[ "$(wc -l < "$work/out")" -eq 9 ] || fail "ladora-config shows $(wc -l < "$work/out") lines, not the nine settings"
expect 0 "shutdownOnExit  1 (default, not set)" "ladora-config"
for value in "im Dorfladen Müller" "0x41 \"Laden\" \\ Ecke"; do
  run ladora-config welcomeString2 "$value"
  expect 0 "welcomeString2  $value" "ladora-config welcomeString2 '$value'"
  [ "$(getfattr --only-values -n user.welcomeString2 "$cfg" 2>/dev/null)" = "$value" ] || fail "welcomeString2 is not '$value'"
  run ladora-config welcomeString2
  expect 0 "welcomeString2  $value" "ladora-config welcomeString2"
done

# --- ladora-console, the unit's ExecStopPost: a login on tty1 once the till has ended for good
# (by itself, or stopped), none after a crash (systemd starts the till again) nor while the
# unit is being restarted (the login would cancel the start). Each row: the unit's result, the
# jobs systemd has (list-jobs), whether a login is started.
mkdir "$work/bin"
ln -s "$work/systemctl" "$work/bin/systemctl"
while IFS='|' read -r result jobs login; do
  : > "$work/systemctl.log"
  printf '%b' "$jobs" > "$work/jobs"
  SERVICE_RESULT="$result" LADORA_TEST_DIR="$work" PATH="$work/bin:$PATH" sh "$source_dir/packaging/ladora-console" ||
    fail "ladora-console failed for $result"
  if [ "$login" = yes ]; then
    grep -qx -- "--no-block start getty@tty1.service" "$work/systemctl.log" ||
      fail "after the till ended ($result, jobs '$jobs') no login was started: $(cat "$work/systemctl.log")"
  else
    ! grep -q "start getty@tty1" "$work/systemctl.log" ||
      fail "after $result (jobs '$jobs') a login was started: $(cat "$work/systemctl.log")"
  fi
done <<'ROWS'
success||yes
success|4711 ladora.service stop running\n|yes
success|12 getty@tty2.service start waiting\n4711 ladora.service stop running\n|yes
success|4711 ladora.service restart running\n|no
success|12 apt-daily.service start waiting\n4711 ladora.service start waiting\n|no
exit-code||no
signal||no
core-dump|4711 ladora.service restart running\n|no
ROWS

echo "PASS: help, wrong uses and failures of the three commands; restore with stop, owner, the old" \
     "database kept and start; copy-out $stick_done; settings shown and set as text; the login after the till"
