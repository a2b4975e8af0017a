#!/usr/bin/env bash
# Measures the program as a whole process: time from start until its main window is on screen,
# and the memory of its process tree (the program and the web engine's helpers) once it has
# settled. Prints figures; asserts nothing.
# Run under the environment of scripts/test.sh, or with DISPLAY and a sound server of your own:
#   bash bench/startup.sh [runs]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="$root/build/veloris"
runs=${1:-5}
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

tree_pids() {
  local pid=$1
  echo "$pid"
  for child in $(pgrep -P "$pid"); do tree_pids "$child"; done
}
pss_kib() {
  local total=0 kib
  for pid in $(tree_pids "$1"); do
    kib=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${kib:-0}))
  done
  echo "$total"
}

cd "$root/build"
for run in $(seq "$runs"); do
  start=$(date +%s%N)
  ./veloris 2>/dev/null &
  pid=$!
  shown=""
  for _ in $(seq 1000); do
    if xdotool search --all --onlyvisible --pid "$pid" --name 'Велорис' >/dev/null 2>&1; then
      shown=$(( ($(date +%s%N) - start) / 1000000 ))
      break
    fi
    sleep 0.01
  done
  sleep 4
  processes=$(tree_pids "$pid" | wc -l)
  pss=$(pss_kib "$pid")
  echo "run $run: main window shown after ${shown:-?} ms; after 4 s: $processes processes, PSS $((pss / 1024)) MiB"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
