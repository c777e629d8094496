# The X11 backends against the test desktop's X server and window manager:
# the native platform tests, which skip where no display is set (as in ctest).
source "$(dirname "$0")/lib.sh"

tests="$NOLU_BIN_DIR/nolu_platform_tests"
[ -x "$tests" ] || fail "no $tests: build the native tests first"
status=0
output=$("$tests" 2>&1) || status=$?
echo "$output" | grep -E '^\[ +(OK|FAILED|SKIPPED) +\]|PASSED|FAILED' || true
if [ "$status" != 0 ]; then
  # What each failed assertion said, for a failure seen only on a busy machine.
  echo "$output" | grep -v -E '^\[ +(OK|RUN) +\]'
  fail "the platform tests failed on the test desktop"
fi
# Nothing may be skipped here: the desktop offers everything they need.
! grep -q '^\[  SKIPPED \]' <<<"$output" || fail "platform tests were skipped on the test desktop"
echo "ok: platform tests pass on the test desktop"
