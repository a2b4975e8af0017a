#!/usr/bin/env bash
# Photographs every window into docs/screenshots/ (the README shows them): builds the photographing
# test program, starts a display with a window manager of its own and runs it there, driving the
# windows with keys and clicks as a student would. The test command runs the same program into the
# build folder (CTest tst_screenshots).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/locale.sh"
bash "$root/scripts/install-deps.sh" --tests
bash "$root/scripts/build.sh" tst_screenshots

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
DISPLAY=":$n" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)

export DISPLAY=":$n" VELORIS_WM_DISPLAY=":$n" QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME"
# The web engine refuses to run as root inside its sandbox.
export QTWEBENGINE_DISABLE_SANDBOX=1
mkdir -p "$root/docs/screenshots"
# Message boxes are titled with the name of the program file: run under the program's name.
cp "$root/build/tests/tst_screenshots" "$work/veloris"
VELORIS_SCREENSHOTS="$root/docs/screenshots" VELORIS_SCREENSHOT_SCALE=1 "$work/veloris"
# The layout log is for the comparison at scale 2 only.
rm -f "$root/docs/screenshots/layout.txt"
ls "$root/docs/screenshots"
