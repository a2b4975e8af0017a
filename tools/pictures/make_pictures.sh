#!/usr/bin/env bash
# Rebuilds the textbook's pictures from nothing but code and fonts:
#   resources/splash.jpg   1280x960 start-up picture with the title lettered on it
#   resources/veloris.png  32x32 program icon, 16-colour palette
#   resources/veloris.ico  the same icon for Windows
#   resources/icons/       the icon at the desktop icon theme's other sizes, 16 to 256
#   htdoc/emblem.png       160x160 emblem for the title page
# All noise comes from fixed seeds: two runs give identical files.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
IM=/usr/bin/convert            # ImageMagick itself, not a look-alike earlier in PATH
PY=/usr/bin/python3
FONTS=/usr/share/fonts/truetype/dejavu
TITLE_FONT=$FONTS/DejaVuSerifCondensed-Bold.ttf
SUBTITLE_FONT=$FONTS/DejaVuSerifCondensed-Italic.ttf

fail() { echo "make_pictures: $*" >&2; exit 1; }
[ -x "$IM" ] || fail "$IM is missing: apt-get install imagemagick"
"$PY" -c 'import numpy' 2>/dev/null || fail "numpy is missing: apt-get install python3-numpy"
[ -f "$TITLE_FONT" ] && [ -f "$SUBTITLE_FONT" ] || fail "DejaVu Serif Condensed is missing: apt-get install fonts-dejavu-extra"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$root/resources" "$root/htdoc"

# ---------------------------------------------------------------- splash
echo "splash: painting the building (takes a few seconds)"
"$PY" "$here/splash.py" "$tmp/scene.png"

TITLE='Электронное пособие «Велорис»'
SUBTITLE='Международное право'

# $1 letter colour, $2 ornament colour, $3 output
lettering() {
  "$IM" -size 1280x960 xc:none \
    -font "$TITLE_FONT" -pointsize 60 -fill "$1" -gravity north -annotate +0+44 "$TITLE" \
    -font "$SUBTITLE_FONT" -pointsize 46 -annotate +0+142 "$SUBTITLE" \
    -gravity none -fill "$2" \
    -draw "rectangle 470,129 610,130.6" -draw "rectangle 670,129 810,130.6" \
    -draw "polygon 640,122 647,130 640,138 633,130" \
    -draw "circle 622,130 624,130" -draw "circle 658,130 660,130" \
    "$3"
}
lettering '#fff3da' '#f0c77a' "$tmp/letters.png"
lettering black black "$tmp/shadow.png"

# a wide soft darkening behind the words, a closer shadow, then the letters
"$IM" "$tmp/scene.png" \
  \( "$tmp/shadow.png" -channel A -morphology Dilate Disk:3 -blur 0x16 -evaluate multiply 0.55 +channel \) \
  -geometry +0+4 -compose over -composite \
  \( "$tmp/shadow.png" -channel A -blur 0x4 -evaluate multiply 0.85 +channel \) \
  -geometry +3+4 -compose over -composite \
  "$tmp/letters.png" -geometry +0+0 -compose over -composite \
  -alpha off -strip -set colorspace sRGB -type TrueColor \
  -interlace none -sampling-factor 2x2,1x1,1x1 -quality 88 \
  "$root/resources/splash.jpg"

# ---------------------------------------------------------------- icon and emblem
echo "icon and emblem"
"$PY" "$here/emblem.py" "$root/htdoc/emblem.png" "$root/resources/veloris.png" "$root/resources/veloris.ico"
"$PY" "$here/icon_sizes.py" "$root/resources/icons"

/usr/bin/identify "$root/resources/splash.jpg" "$root/resources/veloris.png" \
  "$root/resources/veloris.ico" "$root/htdoc/emblem.png" "$root"/resources/icons/*.png
