#!/usr/bin/env bash
# Prints the uninstaller's two figures, each beside a baseline measured the
# same way in the same run, with their ratios (the machine may be shared, so
# the ratio is the figure to compare across runs):
# - uninstall.exe started from an installation to the first frame of its page
#   (through the launcher's copy), beside the installer's start to its first frame;
# - uninstall.exe /S start to the installation removed (the copy, the context,
#   the removal and the eight tool runs), beside copying the uninstaller and
#   deleting the same tree with cp and rm.
#   tools/measure_uninstaller.sh [BUILD_DIR] [ROUNDS]   (runs on the test desktop when no display is set)
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_needs="NoluMoxleUninstaller NoluMoxleSetup reg schtasks" measure_begin "$@"
bin_dir=$build/bin
rounds=${2:-3}

now_ms() { date +%s%3N; }

# install PREFIX: the installation's files as the installer leaves them.
install() {
  mkdir -p "$1"
  cp "$bin_dir/NoluMoxle" "$1/NoluMoxle.exe"
  cp "$bin_dir/NoluMoxleUninstaller" "$1/uninstall.exe"
  cp "$bin_dir/reg" "$bin_dir/schtasks" "$1/"
}

# first_frame PROGRAM WINDOW: ms from the start to the first frame of WINDOW.
first_frame() {
  local home log pid start first
  home=$(mktemp -d) log=$(mktemp)
  start=$(now_ms)
  HOME=$home TMPDIR=$home XDG_CONFIG_HOME= XDG_DATA_HOME= APPDATA= LOCALAPPDATA= USERPROFILE= \
    NOLU_TEST_FIRST_FRAME=1 "$1" >"$log" 2>&1 &
  pid=$!
  first=$(first_frame_at "$log" "$2")
  [ -n "$first" ] || { echo "$1: no first frame of $2 within 60 s" >&2; exit 1; }
  echo $((first - start))
  # The launcher has ended; its copy holds the window.
  pkill -u "$(id -u)" -f -- "--install-dir $(dirname "$1")" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 1
  rm -rf "$home" "$log"
}

# silent_removal: ms from uninstall.exe /S to the installation gone.
silent_removal() {
  local home start
  home=$(mktemp -d)
  install "$home/Nolu Moxle"
  start=$(now_ms)
  HOME=$home TMPDIR=$home XDG_CONFIG_HOME= XDG_DATA_HOME= APPDATA= LOCALAPPDATA= USERPROFILE= \
    "$home/Nolu Moxle/uninstall.exe" /S >/dev/null 2>&1
  while [ -e "$home/Nolu Moxle/uninstall.exe" ]; do sleep 0.01; done
  echo $(($(now_ms) - start))
  rm -rf "$home"
}

# plain_removal: the same copy and delete with cp and rm.
plain_removal() {
  local home start
  home=$(mktemp -d)
  install "$home/Nolu Moxle"
  start=$(now_ms)
  cp "$home/Nolu Moxle/uninstall.exe" "$home/copy"
  rm -rf "$home/Nolu Moxle"
  echo $(($(now_ms) - start))
  rm -rf "$home"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors; $rounds rounds, medians"
prefix=$(mktemp -d)/"Nolu Moxle"
install "$prefix"
paint=() setup=() silent=() plain=()
for ((round = 1; round <= rounds; round++)); do
  paint+=("$(first_frame "$prefix/uninstall.exe" uninstaller-shell)")
  setup+=("$(first_frame "$bin_dir/NoluMoxleSetup" installer-shell)")
  silent+=("$(silent_removal)")
  plain+=("$(plain_removal)")
  echo "round $round: uninstaller first frame ${paint[-1]} ms, installer ${setup[-1]} ms;" \
    "silent removal ${silent[-1]} ms, cp + rm ${plain[-1]} ms"
done
rm -rf "$(dirname "$prefix")"
a=$(printf '%s\n' "${paint[@]}" | median) b=$(printf '%s\n' "${setup[@]}" | median)
echo "uninstall.exe start to first frame: $a ms; installer: $b ms; ratio $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')"
a=$(printf '%s\n' "${silent[@]}" | median) b=$(printf '%s\n' "${plain[@]}" | median)
echo "removal (/S): $a ms; cp + rm of the same files: $b ms; ratio $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
