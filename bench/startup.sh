#!/usr/bin/env bash
# Start-up and memory at rest, the program against the floor (bench_floor), alternating, `runs`
# times after one warm-up run of each that is not counted. Prints each run and the medians and
# ratios:
# - start-up to page "1" loaded: bench_startup, which starts the window set as main() does, and
#   bench_floor, each printing when its page has loaded, timed from the moment this script starts it;
# - the first picture on the screen, watched from outside by bench_screenwatch: the real program
#   (build/veloris) until three points of its splash picture show, the floor until two points of
#   its page show; the colours are learnt from a settled screen in the warm-up run;
# - memory at rest: the real program (build/veloris) and the floor, each left `rest` seconds after
#   its start (the fade-in takes 2.5 s), then the proportional set size of its whole process tree,
#   the web engine's helper processes included.
# Asserts nothing. Run by bench/run.sh, or under a display and a sound server of your own:
#   bash bench/startup.sh [runs] [rest seconds]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-5}
rest=${2:-8}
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
# Prints the figures the command prints (one line), timed from now.
timed() {
  BENCH_T0_NS=$(date +%s%N) "$@" 2>/dev/null
}
# Starts the command, lets it rest, prints "<processes> <PSS KiB>" of its tree and ends it.
at_rest() {
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$rest"
  echo "$(tree_pids "$pid" | wc -l) $(pss_kib "$pid")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
. "$root/bench/figures.sh"

cd "$root/build"
results=$(mktemp)
trap 'rm -f "$results"' EXIT
watch=./bench/bench_screenwatch
splash_points=(300,300 700,200 540,500)
page_points=(5,5 300,300)
read -r -a splash_points < <("$watch" --sample 9000 "${splash_points[@]}" -- ./veloris 2>/dev/null)
read -r -a page_points < <("$watch" --sample 9000 "${page_points[@]}" -- ./bench/bench_floor 2>/dev/null)
echo "splash picture: ${splash_points[*]}; floor's page: ${page_points[*]}"
for run in $(seq 0 "$runs"); do
  # A run where one of them printed nothing is shown and left out of the medians.
  page="" floor_page="" paint="" floor_paint="" processes="" pss="" floor_processes="" floor_pss=""
  read -r _ page < <(timed ./bench/bench_startup --exit) || true
  read -r _ floor_page < <(timed ./bench/bench_floor --exit) || true
  read -r _ paint < <("$watch" "${splash_points[@]}" -- ./veloris 2>/dev/null) || true
  read -r _ floor_paint < <("$watch" "${page_points[@]}" -- ./bench/bench_floor 2>/dev/null) || true
  read -r processes pss < <(at_rest ./veloris) || true
  read -r floor_processes floor_pss < <(at_rest ./bench/bench_floor) || true
  label="run $run"
  [ "$run" -ne 0 ] || label="warm-up"
  echo "$label: program page loaded ${page:-?} ms, splash on screen ${paint:-?} ms, ${processes:-?} processes" \
    "$((${pss:-0} / 1024)) MiB; floor page loaded ${floor_page:-?} ms, on screen ${floor_paint:-?} ms," \
    "${floor_processes:-?} processes $((${floor_pss:-0} / 1024)) MiB"
  figures="$paint $page $pss $floor_page $floor_pss $floor_paint"
  [ "$run" -eq 0 ] || [ "$(echo "$figures" | wc -w)" -ne 6 ] || [[ " $figures " == *" -1 "* ]] ||
    echo "$figures" >>"$results"
done

if [ ! -s "$results" ]; then
  echo "no run gave all its figures" >&2
  exit 1
fi
column() { awk -v c="$1" '{ print $c }' "$results" | median; }
paint=$(column 1); page=$(column 2); pss=$(column 3); floor_page=$(column 4); floor_pss=$(column 5)
floor_paint=$(column 6)
echo "medians of $runs runs:"
echo "  start-up to page \"1\" loaded: program $page ms, floor $floor_page ms, ratio $(ratio "$page" "$floor_page") (goal <= 0.90)"
echo "  first window painted, on the screen: program's splash $paint ms, floor's page $floor_paint ms," \
  "ratio $(ratio "$paint" "$floor_paint") (goal <= 0.50)"
echo "  memory at rest after ${rest} s, PSS of the process tree: program $((pss / 1024)) MiB, floor $((floor_pss / 1024)) MiB," \
  "ratio $(ratio "$pss" "$floor_pss") (goal <= 1.00)"
