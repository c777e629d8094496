#!/usr/bin/env bash
# Builds everything and runs every test suite: native (CTest), web modules
# (Vitest), pages (Chromium), whole programs on the test desktop, and the
# fuzz targets (libFuzzer, in the background).
# The last line is "N passed, N failed" over all suites.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The tests need a test build, whatever the environment asks for.
unset NOLU_RELEASE
source "$root/scripts/build_dir.sh"
source "$root/scripts/usable_cpus.sh"
results=$(mktemp)
failures=$(mktemp)
fuzz_pid=
# The background fuzz step ends with the command, whatever ends it (timeout leads its own process group).
trap '[ -z "$fuzz_pid" ] || kill -- -"$fuzz_pid" 2>/dev/null; rm -f "$results" "$failures"' EXIT
export NOLU_RESULTS_FILE=$results NOLU_FAILURES_FILE=$failures CI=${CI:-}
jobs=$(usable_cpus)

section() { printf '\n== %s\n' "$*"; }

# A suite that cannot run at all counts as one failure.
record_crash() { echo "$1 0 1" >>"$results"; }

section "build"
if ! "$root/scripts/build.sh" -DNOLU_RELEASE=OFF -DNOLU_BUILD_TESTS=ON -DNOLU_UPDATER_TEST_KEYS=ON \
  -DNOLU_TEST_HOOKS=ON -DNOLU_NEXT_RELEASE=ON; then
  echo "build failed"
  echo "0 passed, 1 failed"
  exit 1
fi

# The fuzz targets build and run in a tree of their own (tools/fuzz.sh), in the
# background at the lowest priority while the other suites run; the summary
# waits for them. A failure there never stops the suites. At that priority any
# other load on the machine can hold them back until the suites end, so their
# time is counted from there (below); the limit here only ends a lost run.
section "fuzz targets (started in the background, log in $build_dir/fuzz.log)"
NOLU_BUILD_DIR=$build_dir NOLU_FUZZ_JOBS=$((jobs / 2 > 2 ? jobs / 2 : 2)) nice -n 19 \
  timeout --kill-after=10 5400 "$root/tools/fuzz.sh" --check 10 >"$build_dir/fuzz.log" 2>&1 &
fuzz_pid=$!

section "native tests (ctest)"
ctest_log="$build_dir/ctest.log"
(cd "$build_dir" && ctest --output-on-failure -j"$jobs" 2>&1) | tee "$ctest_log"
line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$ctest_log" | tail -n 1)
if [ -n "$line" ]; then
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  echo "ctest $((total - bad)) $bad" >>"$results"
  sed -n '/The following tests FAILED:/,/^$/p' "$ctest_log" | grep -E '^\s+[0-9]+ - ' |
    sed -E 's/^\s+[0-9]+ - /ctest    /' >>"$failures"
else
  record_crash ctest
fi

# vitest_counts NAME REPORT...: records the counts and the failed tests of Vitest JSON reports as
# one suite; a missing report, or one that failed without a failed test, counts as one failure.
vitest_counts() {
  local name=$1
  shift
  node -e '
    const fs = require("fs"), path = require("path")
    const [name, web, results, failures, ...reports] = process.argv.slice(1)
    let passed = 0, failed = 0
    for (const file of reports) {
      let r = null
      try { r = JSON.parse(fs.readFileSync(file, "utf8")) } catch {}
      if (!r) { failed += 1; continue }
      passed += r.numPassedTests
      failed += r.numFailedTests + (r.success || r.numFailedTests ? 0 : 1)
      for (const f of r.testResults) for (const t of f.assertionResults)
        if (t.status === "failed") fs.appendFileSync(failures, `${name.padEnd(8)} ${path.relative(web, f.name)}: ${t.fullName}\n`)
    }
    fs.appendFileSync(results, `${name} ${passed} ${failed}\n`)' "$name" "$root/web" "$results" "$failures" "$@"
}

# vitest_run CONFIG REPORT [ARGS...]: one Vitest run writing its JSON report.
vitest_run() {
  local config=$1 report=$2
  shift 2
  rm -f "$report"
  (cd "$root/web" && npx vitest run -c "$config" --reporter=default --reporter=json --outputFile.json="$report" "$@")
}

section "web module tests (vitest)"
vitest_run vitest.config.ts "$build_dir/vitest-vitest.json"
vitest_counts vitest "$build_dir/vitest-vitest.json"

# Each page-test file drives its own browser against its own pages and services: the files are
# split into shards that run side by side (each shard's files one after another), as many as the
# processors allow (NOLU_PAGE_SHARDS sets it).
section "page tests (chromium)"
shards=${NOLU_PAGE_SHARDS:-$((jobs >= 8 ? 3 : jobs >= 4 ? 2 : 1))}
reports=()
if ((shards <= 1)); then
  vitest_run vitest.pages.config.ts "$build_dir/vitest-pages.json"
  reports=("$build_dir/vitest-pages.json")
else
  pids=()
  for ((k = 1; k <= shards; k++)); do
    reports+=("$build_dir/vitest-pages-$k.json")
    vitest_run vitest.pages.config.ts "$build_dir/vitest-pages-$k.json" --shard="$k/$shards" \
      >"$build_dir/vitest-pages-$k.log" 2>&1 &
    pids+=($!)
  done
  wait "${pids[@]}"
  for ((k = 1; k <= shards; k++)); do
    echo "-- page tests, shard $k of $shards"
    cat "$build_dir/vitest-pages-$k.log"
  done
fi
vitest_counts pages "${reports[@]}"

section "whole-program tests (test desktop)"
NOLU_BIN_DIR="$build_dir/bin" "$root/tests/e2e/run.sh" || true
grep -q '^e2e ' "$results" || record_crash e2e

section "fuzz targets"
# The other suites are done: the fuzz step goes on at normal priority (where this
# user may raise it) and has 30 minutes from here.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do echo "$child" && descendants "$child"; done
}
renice -n 0 -p "$fuzz_pid" $(descendants "$fuzz_pid") >/dev/null 2>&1 || true
for ((waited = 0; waited < 1800; waited++)); do
  kill -0 "$fuzz_pid" 2>/dev/null || break
  sleep 1
done
if kill -0 "$fuzz_pid" 2>/dev/null; then
  echo "FAILED fuzz step: still running 30 minutes after the other suites"
  kill -- -"$fuzz_pid" 2>/dev/null
fi
wait "$fuzz_pid"
fuzz_pid=
grep -E '^(FAILED|fuzz:|note:) ' "$build_dir/fuzz.log" || tail -n 20 "$build_dir/fuzz.log"
line=$(grep -E '^fuzz: [0-9]+ passed, [0-9]+ failed$' "$build_dir/fuzz.log" | tail -n 1)
if [ -n "$line" ]; then
  echo "fuzz $(sed -E 's/fuzz: ([0-9]+) passed, ([0-9]+) failed/\1 \2/' <<<"$line")" >>"$results"
  sed -n 's/^FAILED /fuzz     /p' "$build_dir/fuzz.log" >>"$failures"
else
  record_crash fuzz
fi

section "summary"
# The names of what failed come last but one, so the end of a long log shows them.
[ ! -s "$failures" ] || { echo "failed:"; sed 's/^/  /' "$failures"; }
awk '{ printf "%-8s %d passed, %d failed\n", $1, $2, $3; p += $2; f += $3 }
     END { printf "%d passed, %d failed\n", p, f; exit (f > 0) }' "$results"
