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
main_window() {
  xdotool search --all --onlyvisible --pid "$1" --name 'Велорис' 2>/dev/null | head -1
}
has_main_window() {
  [ -n "$(main_window "$1")" ]
}
is_active() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

cd "$build"
clean=0 aborted=0 hung=0 failed=0 nomelody=0 ignored=0
times=()
for run in $(seq "$count"); do
  log=$(mktemp)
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
  # window has the focus, and once more (counted) if the window manager did not take it.
  window=$(main_window "$pid")
  if [ -n "$window" ]; then
    # A key within a moment of the window's first showing is now and then not taken by the window
    # manager (the program idles on with its window open); BENCH_SETTLE_MS=0 sends it at once.
    sleep "$(awk -v ms="${BENCH_SETTLE_MS:-500}" 'BEGIN { print ms / 1000 }')"
    xdotool windowactivate "$window" 2>/dev/null
    within 10 is_active "$window" || note="$note; the main window never had the focus"
    xdotool key --clearmodifiers alt+F4
    if within 10 bash -c "! kill -0 $pid 2>/dev/null"; then
      :
    elif has_main_window "$pid"; then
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
    # Whether the window was still there (Alt+F4 lost) or the process hung on its way out, and where.
    if has_main_window "$pid"; then note="$note; main window still open 30 s after Alt+F4"; else note="$note; hung on its way out"; fi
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
  rm -f "$log"
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
longest=$(echo "$sorted" | tail -1)
echo "startstop: $count runs on cores $cores beside two busy loops: $clean clean (exit code 0), $aborted aborted," \
  "$hung hung, $failed other exit codes, $nomelody without the start-up melody, $ignored Alt+F4 sent twice; start to end median $median ms, longest $longest ms"
