#!/usr/bin/env bash
# A release configuration carries no test trust and reads no test hook, and a
# release configuration with any test-only option is refused, as is one that
# does not name every service endpoint its edition uses over https on a host
# not of this machine; its pages talk to the configured service and their
# policy admits no loopback address:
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
# The service a release names: every endpoint its edition uses, each over https.
# Only the domestic edition loads the login script from its host.
endpoint_names=(NOLU_API_HOST NOLU_ANALYTICS_URL NOLU_OVERSEAS_AUTH_PAGE NOLU_AGREEMENT_HOST)
service=(
  -DNOLU_API_HOST=https://api.nolu-moxle.example/
  -DNOLU_ANALYTICS_URL=https://collector.nolu-moxle.example/
  -DNOLU_OVERSEAS_AUTH_PAGE=https://login.nolu-moxle.example/login/
  -DNOLU_AGREEMENT_HOST=https://agreement.nolu-moxle.example
)
endpoints=("${service[@]}")
if [ "$edition" = cn ]; then
  endpoint_names+=(NOLU_ISDK_HOST)
  endpoints+=(-DNOLU_ISDK_HOST=//isdk.nolu-moxle.example)
fi
unset "${endpoint_names[@]}" NOLU_ISDK_HOST NOLU_RELEASE
configure() { # configure FOLDER EXTRA-OPTIONS...
  local folder=$1
  shift
  rm -rf "$folder"
  local options=(-S "$source" -B "$folder" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DNOLU_EDITION="$edition")
  [ -z "$launcher" ] || options+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
  "$cmake" "${options[@]}" "$@"
}
release=$build/build-kind/release
configure "$release" -DNOLU_RELEASE=ON "${endpoints[@]}" >"$build/build-kind/release-configure.log" 2>&1 ||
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

# ---- the release pages talk to the configured service alone ----
"$cmake" --build "$release" --target nolu_web >"$build/build-kind/release-web.log" 2>&1 ||
  fail "the release pages did not build: $(tail -n 5 "$build/build-kind/release-web.log")"
policy=$(grep -o 'http-equiv="Content-Security-Policy" content="[^"]*"' "$release/web-dist/index.html") ||
  fail "the release page carries no content security policy"
if grep -qE '127\.|localhost|\[::1\]|http:|ws:' <<<"$policy"; then fail "the release page's policy admits plain or loopback addresses: $policy"; fi
for origin in https://api.nolu-moxle.example wss://api.nolu-moxle.example https://collector.nolu-moxle.example; do
  grep -qF " $origin" <<<"$policy" || fail "the release page's policy does not name $origin: $policy"
done
# (Libraries' own "http://localhost" base addresses are no service address.)
if loopback=$(grep -rlE '//127\.0\.0\.1|:47310' "$release/web-dist"); then
  fail "the release pages name the stand-in's loopback address: $loopback"
fi
grep -rqF 'https://login.nolu-moxle.example/login/' "$release/web-dist/assets" ||
  fail "the release pages do not carry the configured login page"
node -e 'const s = require(process.argv[1]); if (s.apiHost !== "https://api.nolu-moxle.example" ||
  s.analyticsCollector !== "https://collector.nolu-moxle.example") { console.error(JSON.stringify(s)); process.exit(1) }' \
  "$release/web-dist.settings.json" || fail "the release programs' policy settings are not the configured service"
echo "ok: the release pages name the configured service and no loopback address"

# refused WHAT EXPECTED OPTIONS...: a release configuration with the options fails, saying EXPECTED.
refused_dir=$build/build-kind/refused
refused() {
  local what=$1 expected=$2 out
  shift 2
  if out=$(configure "$refused_dir" -DNOLU_RELEASE=ON "$@" 2>&1); then
    fail "a release configuration $what was accepted"
  fi
  tr -s " \n" "  " <<<"$out" | grep -qF "$expected" || fail "refusing a release $what: $(tail -n 8 <<<"$out")"
  echo "ok: a release configuration $what is refused"
}

# ---- a release configuration with a test-only option is refused ----
for name in NOLU_UPDATER_TEST_KEYS NOLU_TEST_HOOKS NOLU_NEXT_RELEASE NOLU_BUILD_TESTS NOLU_INTERNAL_TESTING \
  NOLU_DEVTOOLS_HOTKEYS; do
  refused "with $name on" "turn off $name" "${endpoints[@]}" "-D$name=ON"
done

# ---- a release configuration names every endpoint, each over https on a host not of this machine ----
out=$(configure "$refused_dir" -DNOLU_RELEASE=ON 2>&1) && fail "a release configuration without endpoints was accepted"
for name in "${endpoint_names[@]}"; do
  tr -s " \n" "  " <<<"$out" | grep -qF "$name is not set" || fail "refusing a release without $name: $(tail -n 8 <<<"$out")"
done
if [ "$edition" != cn ]; then
  if tr -s " \n" "  " <<<"$out" | grep -qF "NOLU_ISDK_HOST"; then
    fail "the global edition's release asks for the login script's host: $(tail -n 8 <<<"$out")"
  fi
fi
echo "ok: a release configuration without endpoints is refused, naming each its edition uses"
refused "of the domestic edition without NOLU_ISDK_HOST" "NOLU_ISDK_HOST is not set" "${service[@]}" -DNOLU_EDITION=cn
refused "with an http NOLU_API_HOST" "NOLU_API_HOST is not an https address" "${endpoints[@]}" \
  -DNOLU_API_HOST=http://api.nolu-moxle.example/
refused "with an http NOLU_ANALYTICS_URL" "NOLU_ANALYTICS_URL is not an https address" "${endpoints[@]}" \
  -DNOLU_ANALYTICS_URL=http://collector.nolu-moxle.example/
refused "with an http NOLU_OVERSEAS_AUTH_PAGE" "NOLU_OVERSEAS_AUTH_PAGE is not an https address" "${endpoints[@]}" \
  -DNOLU_OVERSEAS_AUTH_PAGE=http://login.nolu-moxle.example/login/
refused "with an http NOLU_AGREEMENT_HOST" "NOLU_AGREEMENT_HOST is not an https address" "${endpoints[@]}" \
  -DNOLU_AGREEMENT_HOST=http://agreement.nolu-moxle.example
refused "with an http NOLU_ISDK_HOST" "NOLU_ISDK_HOST is not a protocol-relative host" "${endpoints[@]}" \
  -DNOLU_ISDK_HOST=http://isdk.nolu-moxle.example
refused "with a loopback NOLU_API_HOST" "NOLU_API_HOST names a loopback host" "${endpoints[@]}" \
  -DNOLU_API_HOST=https://127.0.0.1:47310/
# Every spelling of this machine is refused alike (release_endpoints.cmake holds them all).
refused "with a hex loopback NOLU_API_HOST" "NOLU_API_HOST names a loopback host" "${endpoints[@]}" \
  -DNOLU_API_HOST=https://0x7f000001:47310/
# scripts/build.sh passes the endpoints through its environment.
others=()
for option in "${endpoints[@]}"; do [[ "$option" == -DNOLU_ANALYTICS_URL=* ]] || others+=("$option"); done
out=$(NOLU_ANALYTICS_URL=http://collector.nolu-moxle.example/ configure "$refused_dir" -DNOLU_RELEASE=ON "${others[@]}" 2>&1) &&
  fail "a release configuration with an http endpoint from the environment was accepted"
tr -s " \n" "  " <<<"$out" | grep -qF "NOLU_ANALYTICS_URL is not an https address" ||
  fail "refusing an http endpoint from the environment: $(tail -n 8 <<<"$out")"
echo "ok: a release configuration with an http endpoint from the environment is refused"
rm -rf "$refused_dir"
