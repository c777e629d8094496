#!/usr/bin/env bash
# Prints the installer's payload figures: the package and setup sizes, the
# package run into a temporary folder (wall time and peak RSS), writing the
# carried package out (as the start of an install does) and the verification
# of the installed program (both digests in one pass), each beside `cp` and
# `sha256sum` of the same file in the same run, with their ratios (the machine
# may be shared, so the ratio is the figure to compare across runs).
#   tools/measure_install.sh [BUILD_DIR]
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
build=${1:-${NOLU_BUILD_DIR:-$root/build}}
bin_dir=$build/bin
need_built "$bin_dir"/{NoluMoxleSetup,NoluMoxlePackage,NoluMoxle,payload_metadata_tool}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds() { # seconds COMMAND...: wall time of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
ratio() { echo "scale=2; $1 / $2" | bc; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "package size: $(stat -c %s "$bin_dir/NoluMoxlePackage") bytes"
echo "setup size:   $(stat -c %s "$bin_dir/NoluMoxleSetup") bytes"

# The package run: files, store values and entries in a private HOME.
home="$work/home"
mkdir -p "$home"
/usr/bin/time -f '%e %M' -o "$work/time" env HOME="$home" XDG_CONFIG_HOME= XDG_DATA_HOME= \
  "$bin_dir/NoluMoxlePackage" /S "/PROGRESSFILE=$work/progress" "/D=$work/Nolu apps" >/dev/null
read -r package_seconds package_rss <"$work/time"
copy_seconds=$(seconds cp "$bin_dir/NoluMoxle" "$work/copy")
echo "package run: ${package_seconds} s, peak RSS ${package_rss} KiB (cp of the companion: ${copy_seconds} s, ratio $(ratio "$package_seconds" "$copy_seconds"))"

# Extraction: the start writes the carried package to the temporary folder.
extract_seconds=$(seconds cp "$bin_dir/NoluMoxlePackage" "$work/NoluMoxleSetup.exe")
echo "extraction (the package written out): ${extract_seconds} s"

# Verification: both digests of the installed program in one pass.
verify_seconds=$(seconds "$bin_dir/payload_metadata_tool" "$work/Nolu apps/NoluMoxle.exe" /dev/null global 0 "$work/m.json")
sha_seconds=$(seconds sha256sum "$work/Nolu apps/NoluMoxle.exe")
echo "verification: ${verify_seconds} s (sha256sum: ${sha_seconds} s, ratio $(ratio "$verify_seconds" "$sha_seconds"))"
