#!/usr/bin/env bash
# The libFuzzer targets of tests/fuzz, built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in a tree of their own (NOLU_BUILD_DIR/fuzz).
#   tools/fuzz.sh TARGET [SECONDS]   fuzzes one target (default 60 s) from its seeds and what
#                                    earlier runs found (kept in the fuzz tree's corpus/TARGET)
#   tools/fuzz.sh --check [SECONDS]  builds, then runs every target over its seeds and SECONDS
#                                    (default 10) of fuzzing, side by side; the last line is
#                                    "fuzz: N passed, N failed", each failure a line "FAILED TARGET: why"
#   tools/fuzz.sh --build            configures and builds the fuzz tree
#   tools/fuzz.sh --list             the targets
# A crash leaves its input in the fuzz tree's crashes/TARGET/; add it to
# tests/fuzz/corpus/TARGET/ once it is mended, as a regression seed.
# NOLU_FUZZ_JOBS targets run at once in a check (default: half the processors).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_dir=${NOLU_BUILD_DIR:-$root/build}/fuzz
sources=$root/tests/fuzz

targets() { for f in "$sources"/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done; }

# clang++ and its libFuzzer runtime, as scripts/setup.sh installs them (clang, libclang-rt-14-dev).
have_clang() {
  command -v clang++ >/dev/null || return 1
  local runtime
  runtime=$(clang++ -print-runtime-dir 2>/dev/null) || return 1
  [ -f "$runtime/libclang_rt.fuzzer-$(uname -m).a" ]
}

missing_clang="clang++ with its libFuzzer runtime is missing (scripts/setup.sh installs clang and libclang-rt-14-dev)"

build() {
  if ! have_clang; then
    echo "fuzz: $missing_clang"
    return 1
  fi
  local launcher=()
  mkdir -p "$fuzz_dir"
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$fuzz_dir" -G Ninja -DNOLU_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >"$fuzz_dir/configure.log" 2>&1 ||
    { cat "$fuzz_dir/configure.log"; return 1; }
  cmake --build "$fuzz_dir" --target nolu_fuzz_targets
}

# run_target NAME SECONDS WORK_CORPUS: one libFuzzer run; its output goes to logs/NAME.log.
run_target() {
  local name=$1 seconds=$2 work=$3 dict=() tmp="$fuzz_dir/tmp/$1" status=0
  [ -x "$fuzz_dir/bin/fuzz_$name" ] || { echo "no such fuzz target: $name (see --list)"; return 2; }
  [ -f "$sources/dict/$name.dict" ] && dict=(-dict="$sources/dict/$name.dict")
  mkdir -p "$work" "$fuzz_dir/crashes/$name" "$fuzz_dir/logs" "$tmp"
  # The targets' own files go to a folder of this run, removed even after a crash.
  TMPDIR=$tmp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    timeout --kill-after=10 $((seconds + 300)) "${runner[@]}" "$fuzz_dir/bin/fuzz_$name" "${dict[@]}" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$fuzz_dir/crashes/$name/" "$work" "$sources/corpus/$name" \
    >"$fuzz_dir/logs/$name.log" 2>&1 || status=$?
  rm -rf "$tmp"
  return "$status"
}

# What this machine needs for the sanitizers to start: clang 14's AddressSanitizer cannot map its
# shadow memory when the kernel randomises addresses with more bits (vm.mmap_rnd_bits above 28), and
# LeakSanitizer cannot run where threads may not be traced. A first short run tells.
runner=()
adapt_to_machine() {
  local probe="$fuzz_dir/probe" log="$fuzz_dir/logs/probe.log"
  mkdir -p "$probe" "$fuzz_dir/logs"
  try() { "${runner[@]}" "$fuzz_dir/bin/fuzz_base64" -runs=2 "$probe" >"$log" 2>&1; }
  try && return 0
  if grep -q 'LeakSanitizer' "$log"; then
    echo "note: leak checks are off: $(grep -m1 LeakSanitizer "$log")"
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
    try && return 0
  fi
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    runner=(setarch "$(uname -m)" -R)
    try && { echo "note: the targets run without address randomisation (vm.mmap_rnd_bits=$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null))"; return 0; }
  fi
  runner=()
  echo "note: a first run of fuzz_base64 failed: $(grep -m1 -E 'ERROR|Sanitizer' "$log")"
}

# Why a run failed, in one line of its log.
failure_reason() {
  local line
  line=$(grep -m1 -E 'fuzz check failed|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' \
    "$fuzz_dir/logs/$1.log")
  echo "${line:-exit status $2, see $fuzz_dir/logs/$1.log}"
}

check() {
  local seconds=$1 jobs=${NOLU_FUZZ_JOBS:-$(($(nproc) / 2))} results="$fuzz_dir/check" name
  ((jobs >= 1)) || jobs=1
  if ! have_clang; then
    echo "FAILED clang: $missing_clang"
    echo "fuzz: 0 passed, 1 failed"
    return 1
  fi
  local started=$SECONDS built
  if ! build; then
    echo "FAILED build: the fuzz targets did not build"
    echo "fuzz: 0 passed, 1 failed"
    return 1
  fi
  built=$((SECONDS - started))
  rm -rf "$results" && mkdir -p "$results"
  adapt_to_machine
  for name in $(targets); do
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
    (
      status=0
      run_target "$name" "$seconds" "$results/$name.corpus" || status=$?
      rm -rf "$results/$name.corpus"
      if [ "$status" -eq 0 ]; then echo ok >"$results/$name"; else failure_reason "$name" "$status" >"$results/$name"; fi
    ) &
  done
  wait
  local passed=0 failed=0
  for name in $(targets); do
    if [ "$(cat "$results/$name" 2>/dev/null)" = ok ]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "FAILED $name: $(cat "$results/$name" 2>/dev/null || echo 'no result')"
    fi
  done
  echo "fuzz: built in ${built} s, ran in $((SECONDS - started - built)) s, $jobs at a time"
  echo "fuzz: $passed passed, $failed failed"
  ((failed == 0))
}

case "${1:-}" in
  --list) targets ;;
  --build) build ;;
  --check) check "${2:-10}" ;;
  "" | -*) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  *)
    build || exit 1
    adapt_to_machine
    run_target "$1" "${2:-60}" "$fuzz_dir/corpus/$1"
    status=$?
    tail -n 25 "$fuzz_dir/logs/$1.log"
    exit "$status"
    ;;
esac
