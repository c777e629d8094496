#!/usr/bin/env bash
# Builds the Windows form of the installer package with makensis on
# placeholder programs and checks that a Windows program comes out.
#   nsis_script_builds.sh MAKENSIS SCRIPT
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'MZ placeholder main program' >"$work/NoluMoxle.exe"
printf 'MZ placeholder uninstaller' >"$work/uninstall.exe"
"$1" -V2 -DPAYLOAD_DIR="$work" -DVERSION=1.0.4 -DOUTFILE="$work/NoluMoxleSetup.exe" "$2"
[ "$(head -c 2 "$work/NoluMoxleSetup.exe")" = MZ ] || { echo "makensis made no Windows program" >&2; exit 1; }
echo "ok: $(stat -c %s "$work/NoluMoxleSetup.exe") bytes"
