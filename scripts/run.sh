#!/usr/bin/env bash
# Starts the till from the run directory of a build, for trying it out.
# Usage: bash scripts/run.sh <build-dir>
#
# The run directory gets a configuration with shutdownOnExit "0" the first time, because
# without one the till powers the computer off when "Computer ausschalten" is chosen.
# An existing configuration is left as it is.
set -euo pipefail

build="${1:?usage: run.sh <build-dir>}"
run="$build/run"
cfg="$run/ConfigApp/Ladora.cfg"

cmake --build "$build" --target rundir

[ -x "$run/ladora" ] || { echo "run.sh: $run/ladora was not built" >&2; exit 1; }

if [ ! -e "$cfg" ]; then
  if ! command -v setfattr >/dev/null || ! command -v getfattr >/dev/null; then
    echo "run.sh: setfattr/getfattr not found (Debian package attr); not starting the till" >&2
    echo "        without a configuration, since it would power the computer off on quitting." >&2
    exit 1
  fi
  : > "$cfg"
  # A configuration file that exists but could not take the setting would leave the
  # default (power off) in force, so it is removed again if the value does not read back.
  if ! setfattr -n user.shutdownOnExit -v 0 "$cfg" ||
     [ "$(getfattr --only-values -n user.shutdownOnExit "$cfg" 2>/dev/null)" != "0" ]; then
    rm -f "$cfg"
    echo "run.sh: cannot set extended attributes on $cfg (does the file system support" >&2
    echo "        user xattrs?); not starting the till." >&2
    exit 1
  fi
  echo "Created $cfg with shutdownOnExit \"0\"."
elif ! value="$(getfattr --only-values -n user.shutdownOnExit "$cfg" 2>/dev/null)"; then
  echo "Note: $cfg has no shutdownOnExit, so the default applies:" \
       "choosing \"Computer ausschalten\" will power this computer off."
elif [ "$value" = "1" ]; then
  echo "Note: $cfg has shutdownOnExit \"1\":" \
       "choosing \"Computer ausschalten\" will power this computer off."
fi

cd "$run"
exec ./ladora
