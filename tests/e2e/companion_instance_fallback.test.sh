# Without a runtime folder the single-instance name lives in "nolu-instance-<uid>"
# under the temporary folder, where any user may make that folder first. The
# companion then starts all the same, with the name in a private folder of its
# own cache folder, and a second start finds it there and hands over.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

unset XDG_RUNTIME_DIR XDG_CACHE_HOME
export TMPDIR=$NOLU_E2E_OUT/tmp
mkdir -p "$TMPDIR" && chmod 1777 "$TMPDIR"
uid=$(id -u)
taken=$TMPDIR/nolu-instance-$uid
mkdir -m 700 "$taken"
if [ "$uid" = 0 ]; then
  chown 4242 "$taken" # another user's folder
else
  rmdir "$taken" && ln -s "$NOLU_E2E_OUT" "$taken" # as good as one: not ours to use
fi

start_companion
first=$last_pid
fallback=$HOME/.cache/nolu-instance-$uid
[ -d "$fallback" ] && [ ! -L "$fallback" ] || fail "no instance folder in the cache folder"
[ "$(stat -c %a "$fallback")" = 700 ] || fail "the cache's instance folder is open: $(stat -c %a "$fallback")"
compgen -G "$fallback/nolu-*.sock" >/dev/null || fail "no instance socket in $fallback"
echo "ok: the companion took the name in its cache folder"
if [ "$uid" = 0 ]; then
  [ -z "$(ls -A "$taken")" ] || fail "the other user's folder was written: $(ls -A "$taken")"
fi

set +e
timeout 30 "$NOLU_BIN_DIR/NoluMoxle" 'nolu-buddy://auth/callback?x=1' >"$NOLU_E2E_OUT/second.log" 2>&1
status=$?
set -e
[ "$status" = 0 ] || fail "the second start ended with $status: $(tail -n 5 "$NOLU_E2E_OUT/second.log")"
! grep -q '\[startup\]' "$NOLU_E2E_OUT/second.log" || fail "the second start started a program of its own"
grep -qE "second launch received pid=$first " <<<"$(program_log)" || fail "the running companion got no hand-over"
kill -0 "$first" || fail "the running companion ended"
echo "ok: a second start handed over through the cache folder"
