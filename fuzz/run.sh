#!/usr/bin/env bash
# A bounded fuzzing run of the test file reader and the score conversion (the test command runs
# it): FUZZ_SECONDS long (30 by default), starting from the seeds in fuzz/corpus and the sample
# test file, with the tokens of fuzz/testfile.dict. Any crash, hang, sanitizer report or
# disagreement fails it and leaves the input that did it in build/fuzz/artifacts/.
# A long run: FUZZ_SECONDS=3600 bash fuzz/run.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
target="$root/build/fuzz/fuzz_testreader"
[ -x "$target" ] || bash "$root/fuzz/build.sh"
artifacts="$root/build/fuzz/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp "$root/fuzz/corpus/"* "$work/corpus/"
cp "$root/htdoc/128" "$work/corpus/sample"
cd "$work"
"$target" -max_total_time="${FUZZ_SECONDS:-30}" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -dict="$root/fuzz/testfile.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "$work/corpus"
