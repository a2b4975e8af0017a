#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Starts what the tests need and ends it:
# an X server without a window manager (the default display), a second one with a window manager,
# a D-Bus session, and a PulseAudio server whose only sink is a null sink.
# Runs the suite twice: built as usual in build/, then built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/, where any memory error, undefined behaviour or leak
# fails the test that met it. VELORIS_SANITIZE=0 leaves out the second run.
# Arguments go to ctest: `bash scripts/test.sh -R tst_music` runs one test program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/locale.sh"
sanitize=${VELORIS_SANITIZE:-1}
bash "$root/scripts/install-deps.sh" --tests
bash "$root/scripts/build.sh"
[ "$sanitize" = 0 ] || bash "$root/scripts/build.sh" --sanitize
bash "$root/fuzz/build.sh"

work=$(mktemp -d)
pids=()
cleanup() {
  [ -n "${PULSE_SERVER_STARTED:-}" ] && pulseaudio --kill >/dev/null 2>&1 || true
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_display() {
  local n=$1
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  echo "$n"
}
start_x() {
  Xvfb ":$1" -screen 0 "${2:-1280x1024}x24" -nolisten tcp "${@:3}" >"$work/xvfb-$1.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$1" ] && return 0; sleep 0.05; done
  echo "Xvfb :$1 did not start" >&2; return 1
}

plain=$(free_display 90)
start_x "$plain"
framed=$(free_display $((plain + 1)))
start_x "$framed"
export DISPLAY=":$plain"
export VELORIS_WM_DISPLAY=":$framed"
DISPLAY=":$framed" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)

# A desktop at 192 dpi as GNOME, KDE or Xfce set it up at scale 2: twice the pixels, Xft.dpi 192
# (from which Qt takes a device pixel ratio of 2), and a window manager. Without -noreset the server
# would drop the setting when xprop, its only client, disconnects.
hidpi=$(free_display $((framed + 1)))
start_x "$hidpi" 2560x2048 -noreset
DISPLAY=":$hidpi" xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
export VELORIS_HIDPI_DISPLAY=":$hidpi"
DISPLAY=":$hidpi" openbox --sm-disable >"$work/openbox-hidpi.log" 2>&1 &
pids+=($!)

export XDG_RUNTIME_DIR="$work/run"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
eval "$(dbus-launch --sh-syntax)"
export HOME="$work/home"
mkdir -p "$HOME"
pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
  --load="module-null-sink sink_name=null" --load=module-native-protocol-unix >"$work/pulse.log" 2>&1
PULSE_SERVER_STARTED=1
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done

# The web engine refuses to run as root inside its sandbox.
export QTWEBENGINE_DISABLE_SANDBOX=1
export QT_QPA_PLATFORM=xcb
status=0
ctest --test-dir "$root/build" --output-on-failure --timeout 300 "$@" || status=$?
if [ "$sanitize" != 0 ]; then
  echo "The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer:"
  # Leaks are checked at every exit. sanitize/lsan.supp names the libraries whose own memory is
  # not reported; recording two frames per allocation (the allocator and its caller) keeps those
  # lines from matching an allocation of ours that a library merely called (raise
  # malloc_context_size to read deeper stacks). Chromium inside the web engine frees objects
  # through a base class of another size, which the new/delete size check would stop at.
  ASAN_OPTIONS=detect_leaks=1:malloc_context_size=2:new_delete_type_mismatch=0:check_initialization_order=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$root/sanitize/lsan.supp" \
    ctest --test-dir "$root/build-sanitize" --output-on-failure --timeout 600 "$@" || status=$?
fi
exit "$status"
