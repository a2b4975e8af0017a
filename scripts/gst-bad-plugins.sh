#!/usr/bin/env bash
# Unpacks GStreamer's "bad" plugins (among them the HLS and DASH demuxers that a desktop often has)
# into the folder given, without installing them: the hostile-melody tests load them from there
# through GST_PLUGIN_PATH and LD_LIBRARY_PATH. Does nothing when the folder already holds them.
set -euo pipefail
dest=$1
plugins="$dest/usr/lib/x86_64-linux-gnu/gstreamer-1.0"
if [ -e "$plugins/libgsthls.so" ] && [ -e "$plugins/libgstdash.so" ]; then
  exit 0
fi
scratch=$(mktemp -d)
chmod 755 "$scratch" # apt fetches as its own user
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && apt-get download -q gstreamer1.0-plugins-bad libgstreamer-plugins-bad1.0-0 >/dev/null)
mkdir -p "$dest"
for deb in "$scratch"/*.deb; do
  dpkg -x "$deb" "$dest"
done
