#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test in the session of scripts/session.sh.
# Arguments go to ctest: `bash scripts/test.sh -R tst_music` runs one test program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/locale.sh"
bash "$root/scripts/install-deps.sh" --tests
bash "$root/scripts/build.sh"
bash "$root/fuzz/build.sh"

. "$root/scripts/session.sh"
ctest --test-dir "$root/build" --output-on-failure --timeout 300 "$@"
