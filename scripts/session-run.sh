#!/usr/bin/env bash
# Runs one command, a test, in a session of its own (scripts/session.sh), which ends with it, so
# that tests with a session each run side by side. The slot that ctest hands the test (its resource
# "sessions") places the session's three displays: from VELORIS_FIRST_DISPLAY (90 by default) on,
# three a slot. After a failure the servers' logs go to the folder VELORIS_SESSION_LOGS names.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/locale.sh"
first=${VELORIS_FIRST_DISPLAY:-90}
if [[ "${CTEST_RESOURCE_GROUP_0_SESSIONS:-}" =~ ^id:([0-9]+), ]]; then
  first=$((first + 3 * BASH_REMATCH[1]))
fi
VELORIS_FIRST_DISPLAY=$first
session_logs=${VELORIS_SESSION_LOGS:-}
. "$root/scripts/session.sh"
"$@"
