# A virtual X server for the script tests, and a window focus without a window manager.
# Sourced, not run: it sits below scripts/ so that it is not registered as a test itself.
#
#   start_xvfb FIRST LAST GEOMETRY LOG   Starts Xvfb on the first free display number in
#                                        FIRST..LAST with one screen of GEOMETRY (800x600x24);
#                                        sets $display and $xvfb_pid. On failure says why and
#                                        returns 1. The caller kills $xvfb_pid when it is done.
#   find_window NAME [PID]               Prints the id of the first visible window named NAME,
#                                        waiting up to 10 s (and only while PID runs, if given).
#   focus_window ID                      Gives the window the input focus; returns 1 if it
#                                        never takes it.
# The last two talk to $DISPLAY.

start_xvfb() {
  local first="$1" last="$2" geometry="$3" log="$4" n
  display=""
  xvfb_pid=""
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        display=":$n"
        return 0
      fi
      # Another server took the number between the look and the start: try the next one.
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
    if ! grep -qi "server is already active\|could not create lock file" "$log"; then
      echo "FAIL: Xvfb did not start"
      cat "$log"
      return 1
    fi
  done
  echo "FAIL: no free X display number in $first..$last"
  return 1
}

find_window() {
  local name="$1" pid="${2:-}" id
  for _ in $(seq 1 200); do
    id="$(timeout 5 xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1)"
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null && return 1
    sleep 0.05
  done
  return 1
}

focus_window() {
  local id="$1"
  for _ in $(seq 1 100); do
    timeout 5 xdotool windowfocus "$id" 2>/dev/null
    [ "$(timeout 5 xdotool getwindowfocus 2>/dev/null)" = "$id" ] && return 0
    sleep 0.05
  done
  return 1
}
