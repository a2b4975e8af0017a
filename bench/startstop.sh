#!/usr/bin/env bash
# Starts and ends the program `count` times as a student does, beside two busy loops on the same
# two cores: the window set comes up on the display with the window manager, the start-up melody
# plays, then Alt+F4 closes the main window. Counts the runs that ended with exit code 0, the
# aborts (a signal) and the hangs (still running 30 s after Alt+F4 closed the main window, or after
# it was sent twice), and prints each run with anything to say. Asserts nothing. Under the session of scripts/session.sh (bench/run.sh starts one):
#   bash bench/startstop.sh [count] [build folder]     (default 200 runs of build/veloris)
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count=${1:-200}
build=${2:-$root/build}
cores=${BENCH_CORES:-0,1}
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
export DISPLAY=$VELORIS_WM_DISPLAY

busy=()
for _ in 1 2; do
  taskset -c "$cores" bash -c 'while :; do :; done' &
  busy+=($!)
done
trap 'kill "${busy[@]}" 2>/dev/null' EXIT

# BENCH_TRACE=folder keeps, for each run with anything to say, what the loop did and saw, the
# program's X events (qt.qpa.events) and the window manager's focus log, all timed to the ms.
trace=${BENCH_TRACE:-}
stamp() { while IFS= read -r line; do echo "$(date +%T.%3N) $line"; done; }
say() { [ -z "$trace" ] || echo "$(date +%T.%3N) loop: $*" >>"$trace/current.txt"; }
if [ -n "$trace" ]; then
  mkdir -p "$trace"
  : >"$trace/current.txt"
  # The window manager is started again with its focus log on; --replace ends the session's own.
  openbox --replace --sm-disable --debug-focus 2>&1 | stamp | sed -u 's/^/openbox: /' >>"$trace/current.txt" &
  busy+=($!)
  xev -root -event property -event substructure 2>&1 | stamp | sed -u 's/^/root: /' >>"$trace/current.txt" &
  busy+=($!)
  export QT_LOGGING_RULES="qt.qpa.events=true;qt.qpa.input*=true;qt.qpa.xkeyboard=false"
  export QT_MESSAGE_PATTERN="%{time hh:mm:ss.zzz} program: %{category} %{message}"
  sleep 1
fi

# Waits until the command succeeds, for at most `seconds`.
within() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
melody_plays() {
  pactl list sink-inputs 2>/dev/null | awk -v pid="application.process.id = \"$1\"" '
    /^Sink Input #/ { corked = "" } /Corked: yes/ { corked = 1 } index($0, pid) && !corked { found = 1 } END { exit !found }'
}
# xdotool's search walks the whole window tree and gives up on an X error, printing nothing, when a
# window goes in the middle of its walk; the program makes and drops small windows of its own as it
# starts (the web engine's), so a search that ended on an X error is made again.
main_window() {
  local found errors
  errors=$(mktemp)
  for _ in $(seq 20); do
    found=$(xdotool search --all --onlyvisible --pid "$1" --name 'Велорис' 2>"$errors" | head -1)
    grep -q 'X Error' "$errors" || break
    say "the search ended on an X error: $(tr '\n' ' ' <"$errors")"
    echo >>"$xerrors"
  done
  rm -f "$errors"
  echo "$found"
}
has_main_window() {
  [ -n "$(main_window "$1")" ]
}
# Whether the window found is still on the screen, asked of that window alone.
shown() {
  [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}
window_state() {
  echo "$(xwininfo -id "$1" 2>&1 | grep -E 'Map State|error') $(xprop -id "$1" WM_STATE _NET_WM_STATE 2>&1 | tr '\n' ' ') active $(xdotool getactivewindow 2>&1)"
}
is_active() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

xerrors=$(mktemp)
cd "$build"
clean=0 aborted=0 hung=0 failed=0 nomelody=0 ignored=0 decisive=0
times=()
for run in $(seq "$count"); do
  log=$(mktemp)
  [ -z "$trace" ] || : >"$trace/current.txt"
  taskset -c "$cores" ./veloris >"$log" 2>&1 &
  pid=$!
  started=$(date +%s%N)
  note=""
  if ! within 60 has_main_window "$pid"; then
    note="no main window after 60 s"
  elif ! within 30 melody_plays "$pid"; then
    note="the start-up melody did not play"
    nomelody=$((nomelody + 1))
  fi
  # Alt+F4 goes to the window manager, which closes the active window: it is sent once the main
  # window has the focus (after BENCH_SETTLE_MS, default none), and once more (counted) if the
  # window is still on the screen 10 s later. A run that has no window to send it to says so.
  before=$(wc -l <"$xerrors")
  window=$(main_window "$pid")
  [ "$(wc -l <"$xerrors")" -eq "$before" ] || decisive=$((decisive + 1))
  if [ -z "$window" ]; then
    [ -n "$note" ] || note="the main window went before Alt+F4"
  else
    sleep "$(awk -v ms="${BENCH_SETTLE_MS:-0}" 'BEGIN { print ms / 1000 }')"
    say "activating $window"
    xdotool windowactivate "$window" 2>/dev/null
    within 10 is_active "$window" || note="$note; the main window never had the focus"
    say "sending Alt+F4 (active: $(xdotool getactivewindow 2>&1))"
    xdotool key --clearmodifiers alt+F4
    say "sent Alt+F4"
    if within 10 bash -c "! kill -0 $pid 2>/dev/null"; then
      :
    elif shown "$window"; then
      say "10 s after the key: $(window_state "$window")"
      ignored=$((ignored + 1))
      note="$note; Alt+F4 not taken, sent again"
      xdotool windowactivate "$window" 2>/dev/null
      xdotool key --clearmodifiers alt+F4
    fi
  fi
  stuck=false
  if ! within 30 bash -c "! kill -0 $pid 2>/dev/null"; then
    stuck=true
    hung=$((hung + 1))
    say "40 s after the key: $(window_state "$window")"
    # Whether the window was still there (Alt+F4 lost) or the process hung on its way out, and where.
    if shown "$window"; then note="$note; main window still open 30 s after Alt+F4"; else note="$note; hung on its way out"; fi
    if [ -n "${BENCH_STACKS:-}" ]; then
      mkdir -p "$BENCH_STACKS"
      for w in $(xdotool search --pid "$pid" 2>/dev/null); do
        echo "window $w \"$(xdotool getwindowname "$w" 2>/dev/null)\": $(xwininfo -id "$w" 2>/dev/null | grep 'Map State')"
        xprop -id "$w" _NET_WM_STATE WM_STATE 2>/dev/null
      done >"$BENCH_STACKS/run-$run-windows.txt"
      echo "active: $(xdotool getactivewindow 2>/dev/null)" >>"$BENCH_STACKS/run-$run-windows.txt"
      gdb -p "$pid" -batch -ex 'thread apply all bt' >"$BENCH_STACKS/run-$run.txt" 2>&1
      note="$note; stacks in $BENCH_STACKS/run-$run.txt"
    fi
    kill -9 "$pid" 2>/dev/null
  fi
  wait "$pid"
  code=$?
  times+=($((($(date +%s%N) - started) / 1000000)))
  if $stuck; then
    :
  elif [ "$code" -gt 128 ]; then
    aborted=$((aborted + 1))
  elif [ "$code" -ne 0 ]; then
    failed=$((failed + 1))
  else
    clean=$((clean + 1))
  fi
  if [ "$code" -ne 0 ] || [ -n "$note" ]; then
    echo "run $run: exit code $code${note:+ ($note)}; $(tail -c 300 "$log" | tr '\n' ' ')"
  fi
  if [ -n "$trace" ] && [ -n "$note" ]; then
    cp "$trace/current.txt" "$trace/run-$run.txt"
    cp "$log" "$trace/run-$run-program.txt"
  fi
  rm -f "$log"
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
longest=$(echo "$sorted" | tail -1)
echo "startstop: $count runs on cores $cores beside two busy loops: $clean clean (exit code 0), $aborted aborted," \
  "$hung hung, $failed other exit codes, $nomelody without the start-up melody, $ignored Alt+F4 sent twice; start to end median $median ms, longest $longest ms;" \
  "$(wc -l <"$xerrors") window searches ended on an X error and were made again, $decisive of them the one before Alt+F4"
rm -f "$xerrors"
