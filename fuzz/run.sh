#!/usr/bin/env bash
# A bounded fuzzing run (the test command runs it): each target named, or both, FUZZ_SECONDS long
# (30 by default), starting from its seeds in fuzz/corpus/<target> (the reader also from the
# sample test file), with the tokens of fuzz/testfile.dict. Any crash, hang, sanitizer report or
# disagreement fails it and leaves the input that did it in build/fuzz/artifacts/.
# A long run: FUZZ_SECONDS=3600 bash fuzz/run.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(testreader scoreconversion)
artifacts="$root/build/fuzz/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
  [ -x "$root/build/fuzz/fuzz_$target" ] || bash "$root/fuzz/build.sh"
  corpus="$work/$target"
  mkdir "$corpus"
  cp "$root/fuzz/corpus/$target/"* "$corpus/"
  max_len=8192
  if [ "$target" = testreader ]; then
    cp "$root/htdoc/128" "$corpus/sample"
  else
    max_len=64
  fi
  (cd "$work" && "$root/build/fuzz/fuzz_$target" -max_total_time="${FUZZ_SECONDS:-30}" -timeout=10 \
    -rss_limit_mb=2048 -max_len="$max_len" -dict="$root/fuzz/testfile.dict" \
    -artifact_prefix="$artifacts/$target-" -print_final_stats=1 "$corpus")
done
