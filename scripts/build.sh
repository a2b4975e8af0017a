#!/usr/bin/env bash
# Configures and builds in build/: everything, or only the targets named as arguments.
# With --sanitize first, builds the same in build-sanitize/ with AddressSanitizer and
# UndefinedBehaviorSanitizer. With --configure-only (after --sanitize, if given), only configures.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir="$root/build"
options=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir="$root/build-sanitize"
  options+=(-DVELORIS_SANITIZE=ON)
fi
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
[ "${1:-}" = "--configure-only" ] && exit 0
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
