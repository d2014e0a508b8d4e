# The program directory for the script tests that start the built till. Sourced, not run: it
# sits below scripts/ so that it is not registered as a test itself.
#
#   make_program_dir RUN PROG [NAME VALUE]...
#       Lays out PROG as the till's program directory from the run directory RUN: the program,
#       its pictures and click sound, and ConfigApp/Ladora.cfg (its path in $cfg) with the
#       setting shutdownOnExit "0" and then the given settings. Every setting is read back with
#       getfattr; when one does not hold, says so and returns 1, and the till must not be started
#       (without shutdownOnExit "0" it would power the computer off when it ends).
make_program_dir() {
  local run="$1" prog="$2"
  shift 2
  mkdir -p "$prog/ConfigApp"
  cp "$run/ladora" "$prog/ladora"
  cp -r "$run/pictures" "$prog/pictures"
  cp "$run/klack" "$prog/klack"
  cfg="$prog/ConfigApp/Ladora.cfg"
  : > "$cfg"
  set -- shutdownOnExit 0 "$@"
  while [ "$#" -ge 2 ]; do
    setfattr -n "user.$1" -v "$2" "$cfg" 2>/dev/null
    if [ "$(getfattr --only-values -n "user.$1" "$cfg" 2>/dev/null)" != "$2" ]; then
      echo "FAIL: cannot set user.$1 \"$2\" on $cfg (no user xattrs there?); not starting the till"
      return 1
    fi
    shift 2
  done
}
