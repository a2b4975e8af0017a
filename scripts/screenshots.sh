#!/usr/bin/env bash
# Photographs every window into docs/screenshots/ (docs/using.md shows them): builds the photographing
# test program and runs it in the tests' session (scripts/session.sh), on the display with a window
# manager, driving the windows with keys and clicks as a student would. The test command runs the
# same program into the build folder (CTest tst_screenshots).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/locale.sh"
bash "$root/scripts/install-deps.sh" --tests
bash "$root/scripts/build.sh" tst_screenshots

# The session the tests run in: the program finds the display with a window manager itself.
. "$root/scripts/session.sh"
mkdir -p "$root/docs/screenshots"
# Message boxes are titled with the name of the program file: run under the program's name.
cp "$root/build/tests/tst_screenshots" "$work/veloris"
VELORIS_SCREENSHOTS="$root/docs/screenshots" VELORIS_SCREENSHOT_SCALE=1 "$work/veloris"
# The layout log is for the comparison at scale 2 only.
rm -f "$root/docs/screenshots/layout.txt"
ls "$root/docs/screenshots"
