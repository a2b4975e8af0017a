#!/usr/bin/env bash
# Installs what building and running the textbook needs on Debian 12, and with --tests also what
# its tests need. Does nothing when every package is already there.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  qt6-base-dev qt6-webengine-dev libgl-dev
  # the stand-in that has the main window drawn through OpenGL before its web view's page comes
  # (content/pagescheme.cpp): Qt Quick Widgets, which the web engine's widgets use too
  qt6-declarative-dev
  # the player and the content checker decode the melodies through GStreamer's own interface
  # (music/gstmelody.h)
  libgstreamer1.0-dev
  # the benchmarks' screen watcher (bench/screenwatch.cpp); the fade-in's steps sent to the X
  # server at once (app/Unit1.cpp) and watched there by its test (tests/tst_fadein.cpp)
  libx11-dev libxcb1-dev
  # search across the textbook (search/): Xapian's index and Russian stemmer, Hunspell's word forms,
  # lttoolbox's morphological analysis (its library, liblttoolbox3, comes with it), libxml2's HTML
  # parser for the pages' visible text
  libxapian-dev libhunspell-dev lttoolbox-dev libxml2-dev
  # run (the Debian package declares the same, packaging/CMakeLists.txt): MP3 playback through
  # GStreamer, desktop "open"
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good xdg-utils
  # run: the Russian dictionary of word forms the search reads (search/wordforms.cpp), and Apertium's
  # Russian analyser, which joins the forms the dictionary lists apart (search/morphology.cpp)
  hunspell-ru apertium-rus-ukr
  # run: fonts with Cyrillic that stand in for the design's Windows faces (common/design.cpp):
  # Liberation Sans for MS Sans Serif, Andika for Comic Sans MS, Carlito for Calibri; DejaVu last
  fonts-liberation2 fonts-sil-andika fonts-crosextra-carlito fonts-dejavu-core fonts-dejavu-extra
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(
    # fuzzing: clang with libFuzzer and the sanitizers
    clang libclang-rt-dev
    # a display, a sound server with a null sink, a D-Bus session, a window manager
    xvfb xauth xdotool pulseaudio pulseaudio-utils dbus dbus-x11 openbox
    # the desktop's accessibility bus and a client of it
    at-spi2-core python3-pyatspi
    # xprop sets Xft.dpi on the display of a desktop at 192 dpi
    x11-utils
    # ip gives the hostile-page tests' network of their own an interface with a route
    iproute2
    # the Debian package and the desktop entry: building (dpkg-shlibdeps, file), checking,
    # starting the program from its entry as a desktop does (gio launch)
    dpkg-dev file desktop-file-utils appstream libglib2.0-bin
    # the content checker's JSON and SARIF forms checked against their schemas; its man page
    # formatted with warnings on
    python3-jsonschema groff-base
    # every C++ file formatted as .clang-format asks (scripts/check-format.sh)
    clang-format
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
