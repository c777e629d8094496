#!/usr/bin/env bash
# Regenerates the Windows package's own art from its SVG sources: the wizard
# bitmap of the welcome and finish pages (164 x 314, 8-bit BMP, as the
# installer's pages load it) and the installer's icon (16, 32 and 48 px) from
# the companion's icon.
#   tools/art/render_installer_art.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
nsis="$root/installer-package/nsis"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rsvg-convert -w 164 -h 314 "$nsis/art/wizard.svg" -o "$work/wizard.png"
convert "$work/wizard.png" -strip -background white -alpha remove -colors 128 -type Palette -compress None \
  "BMP3:$nsis/modern-wizard.bmp"
for size in 16 32 48; do
  rsvg-convert -w "$size" -h "$size" "$root/config/NoluMoxle/icons/icon.svg" -o "$work/icon-$size.png"
done
convert "$work/icon-16.png" "$work/icon-32.png" "$work/icon-48.png" -strip "$nsis/installer.ico"
ls -l "$nsis/modern-wizard.bmp" "$nsis/installer.ico"
