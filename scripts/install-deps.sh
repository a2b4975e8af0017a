#!/usr/bin/env bash
# Installs what building and running the textbook needs on Debian 12, and with --tests also what
# its tests need. Does nothing when every package is already there.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  qt6-base-dev qt6-webengine-dev qt6-multimedia-dev libgl-dev
  # run: MP3 playback through GStreamer, JPEG, fonts with Cyrillic (the condensed faces stand in
  # for the credits' and presentations' narrow design fonts), desktop "open"
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  libqt6multimedia6 fonts-dejavu-core fonts-dejavu-extra xdg-utils
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(
    # fuzzing: clang with libFuzzer and the sanitizers
    clang libclang-rt-dev
    # a display, a sound server with a null sink, a D-Bus session, a window manager
    xvfb xauth xdotool pulseaudio pulseaudio-utils dbus dbus-x11 openbox
    # the Debian package and the desktop entry: building (dpkg-shlibdeps, file), checking,
    # starting the program from its entry as a desktop does (gio launch)
    dpkg-dev file desktop-file-utils appstream libglib2.0-bin
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
