# A virtual X server for the script tests, and a window focus without a window manager.
# Sourced, not run: it sits below scripts/ so that it is not registered as a test itself.
#
#   start_xvfb FIRST LAST GEOMETRY LOG   Starts Xvfb on a free display number (the server
#                                        picks it; FIRST and LAST are no longer used) with one
#                                        screen of GEOMETRY (800x600x24); sets $display and
#                                        $xvfb_pid. On failure says why and returns 1. The
#                                        caller kills $xvfb_pid when it is done. $xvfb_extra,
#                                        when set, adds server options (-fbdir DIR).
#   find_window NAME [PID]               Prints the id of the first visible window named NAME,
#                                        waiting for one (only while PID runs, if given).
#   focus_window ID                      Gives the program's window the input focus; returns 1
#                                        if it never takes it.
#   wait_until SECONDS COMMAND...        Runs COMMAND until it succeeds; returns 1 once SECONDS
#                                        have passed without. Every wait below is for a state,
#                                        with a limit generous enough for a loaded machine.
#   describe_windows                     Prints every window of $DISPLAY with its name, map state
#                                        and geometry, for a failure's report.
#   skip REASON                          Says why the test cannot run and ends it as skipped
#                                        (exit code 77, which CTest is told means "skipped").
# find_window and focus_window talk to $DISPLAY.

skip() {
  echo "SKIP: $*"
  exit 77
}

wait_until() {
  local limit="$1"
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.05
  done
  return 0
}

start_xvfb() {
  local geometry="$3" log="$4" number
  display=""
  xvfb_pid=""
  # The server takes the first free display number itself and says which: a number chosen here
  # could be taken by another test between the look and the start.
  : >"$log.display"
  # -noreset: by default the server starts afresh each time its last client leaves, which every
  # xdotool call does while no program is connected yet; a program connecting in that moment is
  # turned away.
  # shellcheck disable=SC2086  # $xvfb_extra: further server options a test asks for, word by word
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset ${xvfb_extra:-} 3>"$log.display" >"$log" 2>&1 &
  xvfb_pid=$!
  wait_until 60 xvfb_numbered_or_gone "$log.display"
  number="$(head -n 1 "$log.display" 2>/dev/null)"
  if [ -n "$number" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    display=":$number"
    return 0
  fi
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  echo "FAIL: Xvfb did not start"
  cat "$log"
  return 1
}

xvfb_numbered_or_gone() {
  [ -n "$(head -n 1 "$1" 2>/dev/null)" ] || ! kill -0 "$xvfb_pid" 2>/dev/null
}

# The id of the first visible window named $1 (empty if none); fails once process $2 has ended.
window_named() {
  found_window="$(timeout 10 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)"
  [ -n "$found_window" ] || { [ -n "${2:-}" ] && ! kill -0 "$2" 2>/dev/null; }
}

find_window() {
  found_window=""
  wait_until 120 window_named "$1" "${2:-}"
  [ -n "$found_window" ] || return 1
  echo "$found_window"
}

describe_windows() {
  echo "--- windows of $DISPLAY ---"
  [ -n "${xvfb_pid:-}" ] && { kill -0 "$xvfb_pid" 2>/dev/null && echo "Xvfb $xvfb_pid runs" || echo "Xvfb $xvfb_pid has ended"; }
  timeout 10 xwininfo -root -tree 2>&1
  local id
  for id in $(timeout 10 xdotool search --name . 2>/dev/null); do
    echo "window $id:"
    timeout 10 xwininfo -id "$id" 2>&1 | grep -E 'Map State|Override|Absolute|Width|Height'
    timeout 10 xprop -id "$id" WM_NAME _NET_WM_NAME WM_STATE _NET_WM_STATE 2>&1
  done
}

# SDL may hand the focus on to a window of its own beside the one named, which alone carries the
# process id: the program being the server's only client, a focus on that window or on any
# window with a process counts as the program's.
has_focus() {
  timeout 10 xdotool windowfocus "$1" 2>/dev/null
  local focus
  focus="$(timeout 10 xdotool getwindowfocus 2>/dev/null)"
  [ -n "$focus" ] || return 1
  [ "$focus" = "$1" ] || [ -n "$(timeout 10 xdotool getwindowpid "$focus" 2>/dev/null)" ]
}

focus_window() {
  wait_until 120 has_focus "$1"
}
