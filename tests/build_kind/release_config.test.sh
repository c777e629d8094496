#!/usr/bin/env bash
# A release configuration carries no test trust and reads no test hook, and a
# release configuration with any test-only option is refused:
#   release_config.test.sh CMAKE SOURCE_DIR BUILD_DIR GENERATOR CXX LAUNCHER EDITION TEST_PROBE COMPANION
# Every hook in the native sources is read through the gate (`test_hook`); the
# probe, built here from a new release configuration (only the gate and the
# trust unit, not the tree), reads none of them and trusts nothing of the
# build's own. The same probe of the test build reads them all, so the check
# is not empty.
set -euo pipefail
cmake=$1 source=$2 build=$3 generator=$4 cxx=$5 launcher=$6 edition=$7 test_probe=$8 companion=$9
fail() { echo "FAIL: $*" >&2; exit 1; }

# ---- every hook goes through the gate ----
names=()
strays=()
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  name=${rest#*:}
  name=${name//\"/}
  text=$(sed -n "${line}p" "$file")
  if [[ "$text" != *"test_hook(\"$name\")"* && "$text" != *"test_hook_set(\"$name\")"* ]]; then
    strays+=("$file:$line: $name")
  fi
  names+=("$name")
done < <(cd "$source" && grep -rnoE '"(NOLU_TEST_[A-Z0-9_]+|NOLU_REMOTE_DEBUGGING_PORT|NOLU_WEB_CONSOLE)"' \
  --include='*.cpp' --include='*.h' src updater installer-package installer-shell uninstaller-shell | sed "s|^|$source/|")
((${#strays[@]} == 0)) || fail "hooks read past the gate (use test_hook): ${strays[*]}"
mapfile -t names < <(printf '%s\n' "${names[@]}" | sort -u)
((${#names[@]} > 0)) || fail "no test hook found in the sources"
echo "ok: ${#names[@]} hooks, all read through the gate"

hook_env=()
for name in "${names[@]}"; do hook_env+=("$name=1"); done

# check_probe WHAT PROBE EXPECTED-JS: runs the probe with every hook set and tests its report with `r`.
check_probe() {
  local report
  report=$(env "${hook_env[@]}" "$2" "${names[@]}") || fail "$1: the probe failed"
  node -e 'const r = JSON.parse(process.argv[1]); if (!eval(process.argv[2])) { console.error(process.argv[1]); process.exit(1) }' \
    "$report" "$3" || fail "$1: $report"
  echo "ok: $1"
}

check_probe "the test build reads every hook" "$test_probe" \
  'r.testHooks && Object.values(r.hooks).every((v) => v === "1") && r.note.startsWith("test build: ")'
version=$("$companion" --version) || fail "NoluMoxle --version failed"
[[ "$version" =~ ^Nolu\ Moxle\ [0-9.]+\ \(test\ build:\ test\ update\ key,\ test\ CA,\ test\ hooks\)$ ]] ||
  fail "NoluMoxle --version of the test build: $version"
echo "ok: $version"

# ---- a release configuration in a new folder: only the gate and the trust are built ----
configure() { # configure FOLDER EXTRA-OPTIONS...
  local folder=$1
  shift
  rm -rf "$folder"
  local options=(-S "$source" -B "$folder" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DNOLU_EDITION="$edition")
  [ -z "$launcher" ] || options+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
  "$cmake" "${options[@]}" "$@"
}
release=$build/build-kind/release
configure "$release" -DNOLU_RELEASE=ON >"$build/build-kind/release-configure.log" 2>&1 ||
  fail "the release configuration failed: $(tail -n 5 "$build/build-kind/release-configure.log")"
for name in NOLU_UPDATER_TEST_KEYS NOLU_TEST_HOOKS NOLU_NEXT_RELEASE NOLU_BUILD_TESTS; do
  grep -qx "$name:BOOL=OFF" "$release/CMakeCache.txt" || fail "the release configuration has $name on"
done
"$cmake" --build "$release" --target nolu_build_kind_probe >"$build/build-kind/release-build.log" 2>&1 ||
  fail "the release probe did not build: $(tail -n 5 "$build/build-kind/release-build.log")"
[ ! -e "$release/test-keys" ] || fail "the release configuration made test keys"
check_probe "the release build reads no hook and trusts the configured key and the system's certificates alone" \
  "$release/build-kind/nolu_build_kind_probe" \
  '!r.testHooks && !r.testTrust && r.note === "" && r.updateKey === null && r.certificates === 0 &&
   Object.values(r.hooks).every((v) => v === null)'

# ---- a release configuration with a test-only option is refused ----
for name in NOLU_UPDATER_TEST_KEYS NOLU_TEST_HOOKS NOLU_NEXT_RELEASE NOLU_BUILD_TESTS; do
  refused=$build/build-kind/refused
  if out=$(configure "$refused" -DNOLU_RELEASE=ON "-D$name=ON" 2>&1); then
    fail "a release configuration with $name on was accepted"
  fi
  tr -s " \n" "  " <<<"$out" | grep -q "turn off $name" || fail "refusing $name: $(tail -n 5 <<<"$out")"
  echo "ok: a release configuration with $name on is refused"
done
rm -rf "$build/build-kind/refused"
