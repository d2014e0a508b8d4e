# The built till on a virtual X server of its own, for the script tests that drive the whole
# program. Sourced, not run: it sits below scripts/ so that it is not registered as a test itself.
# Brings in xvfb.sh and program_dir.sh.
#
#   till_test_setup NAME RUN           Skips the test when a tool it needs is missing, fails it
#                                      when RUN/ladora was not built; makes the scratch directory
#                                      $work (removed at exit, with the till and Xvfb stopped).
#   fail REASON                        Fails the test with the till's last output and its errors.
#   start_till [NAME=VALUE]...         Starts $prog/ladora from $work with the given environment
#                                      added; its output goes to $work/out and $work/err, its
#                                      process id to $till_pid.
#   till_gone                          True once the till has ended.
lib_dir="$(dirname "${BASH_SOURCE[0]}")"
source "$lib_dir/xvfb.sh"
source "$lib_dir/program_dir.sh"

till_test_setup() {
  local name="$1" run="$2"
  command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"
  command -v xdotool >/dev/null 2>&1 || skip "xdotool is not installed"
  command -v sqlite3 >/dev/null 2>&1 || skip "the sqlite3 command is not installed"
  command -v setfattr >/dev/null 2>&1 && command -v getfattr >/dev/null 2>&1 ||
    skip "setfattr/getfattr (package attr) are not installed"
  [ -x "$run/ladora" ] || { echo "FAIL: $run/ladora was not built"; exit 1; }
  work="$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")"
  xvfb_pid=""
  till_pid=""
  trap till_test_cleanup EXIT
}

till_test_cleanup() {
  [ -n "$till_pid" ] && kill "$till_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*"
  echo "--- till output (last lines) ---"; tail -n 40 "$work/out" 2>/dev/null
  echo "--- till errors ---"; cat "$work/err" 2>/dev/null
  exit 1
}

# Started from elsewhere on purpose: the till makes its own directory the working directory.
# In a sanitizer build, leak checking is left to the headless tests: the X client libraries
# leave allocations behind in modules they have unloaded, which no suppression can name.
start_till() {
  local asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  ( cd "$work" && exec env SDL_AUDIODRIVER=dummy ASAN_OPTIONS="$asan_options" "$@" "$prog/ladora" ) \
    >"$work/out" 2>"$work/err" &
  till_pid=$!
}

till_gone() { ! kill -0 "$till_pid" 2>/dev/null; }
