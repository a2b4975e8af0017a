# Sourced, not run: starts what the tests and the benchmarks need and ends it when the calling
# script exits: an X server without a window manager (the default display), a second one with a
# window manager, a third one as a desktop at 192 dpi with a window manager, a D-Bus session, and a
# PulseAudio server whose only sink is a null sink.
work=$(mktemp -d)
pids=()
# A calling script that sets session_logs to a folder finds the servers' logs there after a run
# that failed (a test stalled on the sound server, say); otherwise they go with the session.
cleanup() {
  local status=$?
  [ -n "${PULSE_SERVER_STARTED:-}" ] && pulseaudio --kill >/dev/null 2>&1 || true
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$status" != 0 ] && [ -n "${session_logs:-}" ]; then
    rm -rf "$session_logs" && mkdir -p "$session_logs" && cp "$work"/*.log "$session_logs"/ 2>/dev/null &&
      echo "The session's server logs: $session_logs" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

free_display() {
  local n=$1
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  echo "$n"
}
# Starts an X server on the first free display from $1 on, of the size $2, and sets started_display
# to its number. Sessions started side by side may pick the same free number: the server that loses
# it ends at once, the lock file naming the other, and the next number is tried.
# -noreset: by default the server resets whenever its last client leaves, and a program that
# connects during the reset is refused ("could not connect to display"); between two tests on a
# busy machine about one connection in thirty was.
start_x() {
  local n=$1 pid holder
  for _ in $(seq 20); do
    n=$(free_display "$n")
    Xvfb ":$n" -screen 0 "${2:-1280x1024}x24" -nolisten tcp -noreset >"$work/xvfb-$n.log" 2>&1 &
    pid=$!
    for _ in $(seq 200); do
      holder=$( { tr -d ' ' <"/tmp/.X$n-lock"; } 2>/dev/null || true)
      if [ "$holder" = "$pid" ] && [ -e "/tmp/.X11-unix/X$n" ]; then
        pids+=("$pid")
        started_display=$n
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    n=$((n + 1))
  done
  echo "No X server started on a display from :$1 on" >&2
  return 1
}

# VELORIS_FIRST_DISPLAY lets sessions started side by side on one machine look for free displays
# in ranges of their own, so that two of them seldom try the same number at the same moment.
start_x "${VELORIS_FIRST_DISPLAY:-90}"
plain=$started_display
start_x $((plain + 1))
framed=$started_display
export DISPLAY=":$plain"
export VELORIS_WM_DISPLAY=":$framed"
DISPLAY=":$framed" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)

# A desktop at 192 dpi as GNOME, KDE or Xfce set it up at scale 2: twice the pixels, Xft.dpi 192
# (from which Qt takes a device pixel ratio of 2), and a window manager. The setting lasts because the
# server does not reset when xprop, its only client, disconnects.
start_x $((framed + 1)) 2560x2048
hidpi=$started_display
DISPLAY=":$hidpi" xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
export VELORIS_HIDPI_DISPLAY=":$hidpi"
DISPLAY=":$hidpi" openbox --sm-disable >"$work/openbox-hidpi.log" 2>&1 &
pids+=($!)

export XDG_RUNTIME_DIR="$work/run"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
eval "$(dbus-launch --sh-syntax)"
export HOME="$work/home"
mkdir -p "$HOME"
# Once it runs as a daemon the server logs to syslog, which a container may not have.
pulseaudio --daemonize=yes --exit-idle-time=-1 -n --log-target="file:$work/pulse.log" --log-level=info --log-time=1 \
  --load="module-null-sink sink_name=null" --load=module-native-protocol-unix >>"$work/pulse.log" 2>&1
PULSE_SERVER_STARTED=1
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done

# The web engine refuses to run as root inside its sandbox.
export QTWEBENGINE_DISABLE_SANDBOX=1
export QT_QPA_PLATFORM=xcb
