#!/usr/bin/env bash
# Builds the Debian package with CPack, unpacks it into a scratch root and runs its maintainer
# scripts against that root (LADORA_ROOT), as dpkg would on a first install, an upgrade and a
# purge. Checks the layout (with the maintenance commands and their manual pages), the version
# (the project's, and the same in the changelog), the maintainer and the machine-readable
# copyright, the till's user and data directory, the configuration's attributes (made on the
# first install, left alone on the upgrade), that a removal takes the unit's enablement links
# and an upgrade keeps them, the dependencies found from the shared libraries, lintian's verdict
# and systemd's verdict on the kiosk unit.
# Exit status 77: a tool it needs is missing (ctest reports the test as skipped).
set -u
build="${1:?usage: package_deb.sh BUILD_DIR}"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
skip() { echo "SKIP: $*"; exit 77; }

for tool in cpack dpkg-deb dpkg-shlibdeps setfattr getfattr useradd; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
[ -f "$build/CPackConfig.cmake" ] || { echo "FAIL: $build has no CPackConfig.cmake"; exit 1; }
[ -x "$build/run/ladora" ] || { echo "FAIL: $build/run/ladora was not built"; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/package_deb.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The package goes into the scratch directory, so that runs in parallel do not share one.
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack failed"
fi
shopt -s nullglob
debs=("$work"/out/ladora_*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "expected one ladora_*.deb, found: ${debs[*]}"
deb="${debs[0]}"

# Dependencies: the shared libraries the program links, found by dpkg-shlibdeps, and the rest.
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libsqlite3-0 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 \
               libfontconfig1 libstdc++6 attr passwd fonts-dejavu-extra; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

# The kiosk unit's needs, recommended; libpam-systemd first, so that apt takes it, not seatd,
# for cage's seat library.
recommends="$(dpkg-deb -f "$deb" Recommends)"
[[ "$recommends" == "libpam-systemd, "* ]] || fail "Recommends does not start with libpam-systemd: $recommends"
for package in polkitd cage xwayland libgl1-mesa-dri; do
  [[ ", $recommends," == *", $package"[\ ,]* ]] || fail "Recommends lacks $package: $recommends"
done

# The version: the project's, with how far the checkout is past its tag; the changelog's says the same.
project_version="$(sed -n 's/^project(ladora VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")"
version="$(dpkg-deb -f "$deb" Version)"
[[ "$version" =~ ^${project_version//./\\.}([~+]git[0-9]+)?-1$ ]] ||
  fail "version $version is not the project's $project_version"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Ladora <kasse@ladora.invalid>" ] ||
  fail "maintainer is $(dpkg-deb -f "$deb" Maintainer)"

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
[ "$(gzip -dc "$root/usr/share/doc/ladora/changelog.Debian.gz" | head -n 1)" = "ladora ($version) unstable; urgency=medium" ] ||
  fail "the changelog's version is not $version: $(gzip -dc "$root/usr/share/doc/ladora/changelog.Debian.gz" | head -n 1)"
head -n 1 "$root/usr/share/doc/ladora/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright file is not machine-readable"
grep -qx 'License: Expat' "$root/usr/share/doc/ladora/copyright" || fail "the copyright file names no MIT (Expat) licence"
# Root's commands in /usr/sbin; ladora-config, which shows the settings to anyone, on every
# user's PATH.
for command in usr/sbin/ladora-restore usr/sbin/ladora-copy-out usr/bin/ladora-config; do
  [ -x "$root/$command" ] || fail "no maintenance command /$command"
done
[ -f "$root/usr/share/ladora/ladora-maintenance.sh" ] || fail "no /usr/share/ladora/ladora-maintenance.sh"
# Each command in /usr/sbin has its manual page in section 8, each in /usr/bin in section 1,
# compressed, naming that command; man (where it is installed) formats it without a warning.
for path in "$root"/usr/sbin/* "$root"/usr/bin/*; do
  command="$(basename "$path")"
  section=1
  [[ "$path" == */sbin/* ]] && section=8
  page="$root/usr/share/man/man$section/$command.$section.gz"
  [ -f "$page" ] || fail "no manual page /usr/share/man/man$section/$command.$section.gz"
  gzip -dc "$page" | grep -q "^\.TH ${command^^} $section " || fail "$command.$section.gz is no section $section page of $command"
  gzip -dc "$page" | grep -A1 '^\.SH NAME' | grep -q "^$command \\\\- " || fail "$command.$section.gz does not name $command"
  if command -v man >/dev/null 2>&1; then
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man warns about $command.$section.gz: $warnings"
  fi
done
dpkg-deb -e "$deb" "$work/control" || fail "dpkg-deb -e failed"

# Layout: the program with everything it finds beside itself, the kiosk start script and unit.
opt="$root/opt/ladora"
[ -x "$opt/ladora" ] || fail "no program /opt/ladora/ladora"
[ -x "$opt/ladora-kiosk" ] || fail "no start script /opt/ladora/ladora-kiosk"
cmp -s "$opt/klack" "$source_dir/data/klack" || fail "/opt/ladora/klack differs from data/klack"
cmp -s "$opt/ConfigApp/README.txt" "$source_dir/data/ConfigApp/README.txt" || fail "no ConfigApp/README.txt"
for picture in "$source_dir"/data/pictures/*.png; do
  cmp -s "$opt/pictures/$(basename "$picture")" "$picture" || fail "missing picture $(basename "$picture")"
done
[ ! -e "$opt/ConfigApp/Ladora.cfg" ] || fail "the package itself carries Ladora.cfg"
unit="$root/lib/systemd/system/ladora.service"
[ -f "$unit" ] || fail "no unit /lib/systemd/system/ladora.service"
grep -qx 'ExecStart=/opt/ladora/ladora-kiosk' "$unit" || fail "the unit does not start /opt/ladora/ladora-kiosk"
grep -qx 'User=kasse' "$unit" || fail "the unit does not run as kasse"
grep -qx 'Restart=on-failure' "$unit" || fail "the unit does not restart on failure"
grep -qx 'ExecStopPost=+/opt/ladora/ladora-console' "$unit" || fail "the unit gives tty1 no login after the till"
grep -qx 'Wants=systemd-logind.service' "$unit" && grep -qx 'After=systemd-logind.service' "$unit" ||
  fail "the unit does not start logind (and with it the system bus) before the till"
[ -x "$opt/ladora-console" ] || fail "no /opt/ladora/ladora-console"
file "$opt/ladora" 2>/dev/null | grep -q 'not stripped' && fail "the program is not stripped"

# systemd's own check of the unit, against the unpacked tree with the machine's other units.
if command -v systemd-analyze >/dev/null 2>&1 && [ -d /lib/systemd/system ]; then
  cp -an /lib/systemd/system/. "$root/lib/systemd/system/"
  verdict="$(systemd-analyze verify --root="$root" /lib/systemd/system/ladora.service 2>&1)" ||
    fail "systemd-analyze verify: $verdict"
  [ -z "$verdict" ] || fail "systemd-analyze verify warns: $verdict"
  analyzed="checked"
else
  analyzed="not checked (no systemd-analyze)"
fi

# A scratch root with the files useradd needs.
mkdir -p "$root/etc"
echo 'root:x:0:0:root:/root:/bin/sh' > "$root/etc/passwd"
echo 'root:x:0:' > "$root/etc/group"
echo 'root:*:19000:0:99999:7:::' > "$root/etc/shadow"
echo 'root:*::' > "$root/etc/gshadow"
chmod 0640 "$root/etc/shadow" "$root/etc/gshadow"

postinst() { LADORA_ROOT="$root" sh "$work/control/postinst" "$@" >>"$work/scripts.log" 2>&1; }
postrm() { LADORA_ROOT="$root" sh "$work/control/postrm" "$@" >>"$work/scripts.log" 2>&1; }
prerm() { LADORA_ROOT="$root" sh "$work/control/prerm" "$@" >>"$work/scripts.log" 2>&1; }
attr() { getfattr --only-values -n "user.$1" "$cfg" 2>/dev/null; }

# First install.
postinst configure || { cat "$work/scripts.log"; fail "postinst configure failed"; }
entry="$(grep '^kasse:' "$root/etc/passwd")" || fail "postinst made no user kasse"
IFS=: read -r _ _ uid gid _ home shell <<<"$entry"
[ "$uid" -lt 1000 ] || fail "kasse is not a system user (uid $uid)"
[ "$home" = /var/lib/ladora ] || fail "kasse's home is $home"
[ "$shell" = /usr/sbin/nologin ] || fail "kasse's shell is $shell"
grep -q "^kasse:x:$gid:" "$root/etc/group" || fail "no group kasse with id $gid"
data="$root/var/lib/ladora"
[ -d "$data" ] || fail "no data directory /var/lib/ladora"
[ "$(stat -c '%u:%g %a' "$data")" = "$uid:$gid 750" ] ||
  fail "/var/lib/ladora is $(stat -c '%u:%g %a' "$data"), expected $uid:$gid 750"
cfg="$opt/ConfigApp/Ladora.cfg"
[ -f "$cfg" ] || fail "postinst made no ConfigApp/Ladora.cfg"
[ "$(attr databasePath)" = /var/lib/ladora/ladora.db ] || fail "databasePath is '$(attr databasePath)'"
[ "$(attr csvExportPath)" = /var/lib/ladora/export ] || fail "csvExportPath is '$(attr csvExportPath)'"

# The shop changes its settings; an upgrade keeps them, and the user is not made twice.
setfattr -n user.databasePath -v /srv/kasse/laden.db "$cfg"
setfattr -n user.welcomeString2 -v "im Dorfladen Müller" "$cfg"
setfattr -n user.shutdownOnExit -v 0 "$cfg"
before="$(getfattr -d -e text "$cfg" 2>/dev/null)"
postinst configure 1.0-1 || { cat "$work/scripts.log"; fail "postinst configure (upgrade) failed"; }
[ "$(getfattr -d -e text "$cfg" 2>/dev/null)" = "$before" ] ||
  fail "the upgrade changed the settings: $(getfattr -d -e text "$cfg" 2>&1)"
[ "$(grep -c '^kasse:' "$root/etc/passwd")" -eq 1 ] || fail "the upgrade made kasse again"
[ "$(stat -c '%u:%g' "$data")" = "$uid:$gid" ] || fail "the upgrade changed the data directory's owner"

# The unit enabled: an upgrade keeps its link, a removal takes it (and no other unit's).
wants="$root/etc/systemd/system/graphical.target.wants"
mkdir -p "$wants"
ln -s /lib/systemd/system/ladora.service "$wants/ladora.service"
ln -s /lib/systemd/system/other.service "$wants/other.service"
prerm upgrade 1.2.0-1 || { cat "$work/scripts.log"; fail "prerm upgrade failed"; }
[ -L "$wants/ladora.service" ] || fail "prerm upgrade took the unit's link"
prerm remove || { cat "$work/scripts.log"; fail "prerm remove failed"; }
[ ! -e "$wants/ladora.service" ] && [ ! -L "$wants/ladora.service" ] || fail "prerm remove left the unit's link"
[ -L "$wants/other.service" ] || fail "prerm remove took another unit's link"
postrm remove || { cat "$work/scripts.log"; fail "postrm remove failed"; }

# A purge takes the configuration (dpkg does not know it) and leaves the shop's data.
echo "sales" > "$data/ladora.db"
postrm purge || { cat "$work/scripts.log"; fail "postrm purge failed"; }
[ ! -e "$cfg" ] || fail "the purge left ConfigApp/Ladora.cfg"
[ -f "$data/ladora.db" ] || fail "the purge removed the database"

if command -v lintian >/dev/null 2>&1; then
  lintian "$deb" >"$work/lintian.log" 2>&1
  if grep -q '^E: ' "$work/lintian.log"; then
    cat "$work/lintian.log"
    fail "lintian reports errors"
  fi
  if grep -Eq '^W: .* (no-manual-page|groff-message|manpage-has-)' "$work/lintian.log"; then
    cat "$work/lintian.log"
    fail "lintian warns about the manual pages"
  fi
else
  echo "PASS so far, but lintian is not installed, so the package's lint was not checked"
  exit 77
fi

echo "PASS: $(basename "$deb"): layout, version $version, user kasse ($uid), /var/lib/ladora, settings on" \
     "install and upgrade, unit links on upgrade and removal, purge keeps the data, lintian without errors," \
     "unit $analyzed"
