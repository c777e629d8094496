#!/usr/bin/env bash
# Installs what is missing, then builds the three programs, the web interface and the native tests.
#   scripts/build.sh [extra cmake -D options]
# NOLU_BUILD_DIR (default build/) and NOLU_EDITION (global or cn) may be set.
# NOLU_RELEASE=1 makes a release build instead (default folder build-release/):
# the configured update key only, no test hooks, no tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build_dir.sh"

kind=()
[ -z "${NOLU_RELEASE:-}" ] || kind=(-DNOLU_RELEASE=ON)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DNOLU_EDITION="${NOLU_EDITION:-global}" "${kind[@]}" "$@" >/dev/null
cmake --build "$build_dir"
