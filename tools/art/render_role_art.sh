#!/usr/bin/env bash
# Regenerates the pet's built-in pictures and the stand-in's extra pictures:
# SVG sources from role_art.mjs, rasterised to 560 x 560 PNGs with a small
# palette so that each stays a few KB.
#   tools/art/render_role_art.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
render() { # render SET SVG_DIR PNG_DIR
  rm -rf "$2" "$3"
  node "$root/tools/art/role_art.mjs" "$2" "$1"
  (cd "$2" && find . -name '*.svg') | while read -r svg; do
    png="$3/${svg%.svg}.png"
    mkdir -p "$(dirname "$png")"
    rsvg-convert -w 560 -h 560 "$2/$svg" | convert png:- -strip -colors 48 -define png:compression-level=9 "PNG8:$png"
  done
}
render builtin "$root/web/assets/role-src" "$root/web/assets/role"
render standin "$root/tools/standin/assets/role-src" "$root/tools/standin/assets/role"
du -sh "$root/web/assets/role" "$root/tools/standin/assets/role"
