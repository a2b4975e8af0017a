#!/usr/bin/env bash
# Builds the program and the benchmarks and runs them in the session the tests use
# (scripts/session.sh: Xvfb, D-Bus, PulseAudio with a null sink). Prints figures; asserts nothing.
#   bash bench/run.sh [runs]     (default 5)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-5}
. "$root/scripts/locale.sh"
bash "$root/scripts/install-deps.sh" --tests
bash "$root/scripts/build.sh" veloris bench_startup bench_floor bench_navigation bench_testreader bench_screenwatch bench_checker bench_animation bench_resume bench_search
. "$root/scripts/session.sh"

echo "== machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p'), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "== start-up and memory at rest"
bash "$root/bench/startup.sh" "$runs" || echo "(the start-up part failed)"

echo "== page change: program (bench_navigation) against the floor (bench_floor --navigate)"
cd "$root/build"
. "$root/bench/figures.sh"
program=()
floor=()
handler=()
stall=()
for run in $(seq "$runs"); do
  out=$(./bench/bench_navigation 2>/dev/null) || true
  echo "run $run program: $(echo "$out" | tr '\n' ';')"
  program+=("$(echo "$out" | awk '/^navigation/ { print $3 }')")
  handler+=("$(echo "$out" | awk '/^hold/ { print $6 }')")
  stall+=("$(echo "$out" | awk '/^hold/ { print $8 }')")
  out=$(./bench/bench_floor --navigate --exit 2>/dev/null | grep '^navigation') || true
  echo "run $run floor: $out"
  floor+=("$(echo "$out" | awk '{ print $3 }')")
done
p=$(printf '%s\n' "${program[@]}" | median)
f=$(printf '%s\n' "${floor[@]}" | median)
echo "medians of $runs runs: selection to page loaded: program $p ms, floor $f ms," \
  "ratio $(ratio "$p" "$f") (goal <= 1.05)"
echo "holding Down through the tree: longest key press $(printf '%s\n' "${handler[@]}" | median) ms (goal < 2)," \
  "longest event-loop stall $(printf '%s\n' "${stall[@]}" | median) ms (medians of the runs' longest)"

echo "== test reader"
./bench/bench_testreader

echo "== halting and resuming the melody"
./bench/bench_resume

echo "== content checker"
./bench/bench_checker ./veloris-check "$root/htdoc" "$runs"

echo "== search across the textbook: the index, queries against a regular-expression scan, recall of word forms"
taskset -c 0,1 ./bench/bench_search "$root/htdoc" "$runs" || echo "(the search part failed)"

echo "== a page that never stops animating, at scale 1 and on the 192 dpi desktop"
cd "$root"
./build/bench/bench_animation || echo "(the animated page at scale 1 failed)"
./build/bench/bench_animation blur || echo "(the blurred boxes at scale 1 failed)"
VELORIS_WM_DISPLAY=$VELORIS_HIDPI_DISPLAY ./build/bench/bench_animation || echo "(the animated page at scale 2 failed)"
