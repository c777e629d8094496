#!/usr/bin/env bash
# Installs what is missing, then builds the three programs, the web interface and the native tests.
#   scripts/build.sh [extra cmake -D options]
# NOLU_BUILD_DIR (default build/) and NOLU_EDITION (global or cn) may be set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${NOLU_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DNOLU_EDITION="${NOLU_EDITION:-global}" "$@" >/dev/null
cmake --build "$build_dir"
