# Helpers of the forced update's whole-program tests; sourced after lib.sh and
# companion_lib.sh. Starts the stand-in with the build's test keys and the test
# installer, which records how it was started in $NOLU_TEST_INSTALLER_LOG.

keys=$(dirname "$NOLU_BIN_DIR")/test-keys
[ -f "$keys/server.pem" ] || fail "no test keys in $keys: build with NOLU_UPDATER_TEST_KEYS on"
installer="$NOLU_BIN_DIR/nolu_test_installer"
[ -x "$installer" ] || fail "no test installer at $installer"
export NOLU_TEST_KEYS_DIR=$keys
export NOLU_TEST_INSTALLER_LOG="$NOLU_E2E_OUT/installer.log"
: >"$NOLU_TEST_INSTALLER_LOG"

start_standin
control() { curl -sf -X POST -H 'Content-Type: application/json' -d "$2" "$standin/__standin/$1" >/dev/null; }
# publish FILE [PAD]: the file, followed by PAD zero bytes, as release 1.0.5's package.
publish() {
  node -e 'const fs = require("fs"); process.stdout.write(JSON.stringify({version: "1.0.5", notes: "Better pets",
    packageBase64: fs.readFileSync(process.argv[1]).toString("base64"), padBytes: Number(process.argv[2])}))' \
    "$1" "${2:-0}" >"$NOLU_E2E_OUT/release.json"
  curl -sf -X POST -H 'Content-Type: application/json' --data-binary @"$NOLU_E2E_OUT/release.json" \
    "$standin/__standin/update-release" >/dev/null || fail "the stand-in refused the release"
}
manifest_url=$(node -e 'console.log(JSON.parse(process.argv[1]).url)' \
  "$(curl -sf "$standin/app/json-host/latest-global_host.json")")
# The package of release 1.0.5, with its signature file beside it.
package_url=${manifest_url%/latest.json}/packages/1.0.5

# wait_outcome: waits until the main page's window.outcome is no longer "pending" and prints it.
wait_outcome() {
  local i out
  for ((i = 0; i < 300; i++)); do
    out=$(js "$main" 'window.outcome')
    [ "$out" != '"pending"' ] && { echo "$out"; return 0; }
    sleep 0.2
  done
  fail "the download did not end"
}

# installer_line N FIELD-EXPRESSION: a field of the test installer's Nth log line (JSON, `v` is the line).
installer_line() {
  node -e 'const v = JSON.parse(process.argv[1]); console.log(JSON.stringify(eval(process.argv[2])))' \
    "$(sed -n "${1}p" "$NOLU_TEST_INSTALLER_LOG")" "$2"
}
