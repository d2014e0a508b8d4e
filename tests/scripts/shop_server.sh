#!/usr/bin/env bash
# The shop server's set-up script: what it refuses to take, and what a dry run would do (the
# shop's network only, over TLS with a password, the nightly dump with its copies kept). A dry
# run changes nothing on this machine.
set -u
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
script="$source_dir/packaging/ladora-shop-server"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Arguments that could widen the access or reach into SQL, a file or a shell are refused.
while IFS='|' read -r why arguments; do
  # shellcheck disable=SC2086
  if output="$(bash "$script" --dry-run $arguments 2>&1)"; then
    fail "accepted $why: $arguments"
  elif [ -z "$output" ]; then
    fail "refused $why without saying why"
  fi
done <<'CASES'
no network|
a network mask past 32|--network 192.168.1.0/33
an address part past 255|--network 192.168.300.0/24
the whole internet|--network 0.0.0.0/0
a network wider than a shop's|--network 10.0.0.0/7
a name with a quote|--network 192.168.1.0/24 --user kasse'x
a database with a semicolon|--network 192.168.1.0/24 --database ladora;drop
a relative backup directory|--network 192.168.1.0/24 --backup-dir backups
no number of copies|--network 192.168.1.0/24 --keep many
an unknown argument|--network 192.168.1.0/24 --open-to-all
CASES

output="$(bash "$script" --dry-run --network 192.168.7.0/24 --user till --database shop --keep 30 2>&1)" ||
  fail "the dry run failed: $output"
expect() { grep -qF -- "$1" <<<"$output" || fail "the dry run does not say: $1"; }
expect "hostssl shop till 192.168.7.0/24 scram-sha-256"
expect "apt-get install -y -q postgresql"
expect "pg_dump -Fc -f /var/backups/ladora-shop/shop_"
expect "tail -n +31"
expect "dbname=shop user=till sslmode=require"
expect "sudo systemctl restart ladora.service"
grep -q "password=" <<<"$output" && fail "the dry run puts a password on a command line"

# The tills are pointed at the server's address in the shop's network (a name of the machine
# need not resolve on a till); this machine's loopback address is in 127.0.0.0/8.
if ip -o -4 addr show lo 2>/dev/null | grep -q ' 127\.0\.0\.1/'; then
  output="$(bash "$script" --dry-run --network 127.0.0.0/8 2>&1)" || fail "the dry run for 127.0.0.0/8 failed: $output"
  expect "echo '127.0.0.1:5432:ladora:kasse:"
  expect "host=127.0.0.1 dbname=ladora user=kasse"
else
  echo "no loopback address to look for: the address check is left out"
fi

[ "$failures" = 0 ] && echo "PASS" || exit 1
