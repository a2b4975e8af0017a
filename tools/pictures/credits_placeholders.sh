#!/usr/bin/env bash
# Draws the neutral placeholder photographs of the credits windows: a plain grey silhouette of head
# and shoulders on a light ground, at the sizes of the textbook's own photographs, so that the
# windows' scaling shows as it will with them. A publisher replaces both files.
#   resources/credits/customer.jpg   234x351   (shown scaled down to 184x277)
#   resources/credits/developer.jpg  1200x1600 (shown scaled down to 161x214)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
IM=/usr/bin/convert
[ -x "$IM" ] || { echo "credits_placeholders: $IM is missing: apt-get install imagemagick" >&2; exit 1; }
mkdir -p "$root/resources/credits"

# $1 width, $2 height, $3 output. The figure is drawn in a 100-unit-wide frame and scaled.
silhouette() {
  local w=$1 h=$2 s
  s=$(awk -v w="$w" 'BEGIN { printf "%.4f", w / 100 }')
  "$IM" -size "${w}x${h}" xc:'#dfe3e8' \
    -fill '#9aa3ae' -stroke none \
    -draw "scale $s,$s ellipse 50,150 40,36 0,360" \
    -draw "scale $s,$s ellipse 50,62 19,24 0,360" \
    -strip -interlace none -quality 90 "$3"
}

silhouette 234 351 "$root/resources/credits/customer.jpg"
silhouette 1200 1600 "$root/resources/credits/developer.jpg"
/usr/bin/identify "$root/resources/credits/customer.jpg" "$root/resources/credits/developer.jpg"
