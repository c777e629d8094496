#!/usr/bin/env bash
# Makes the keys a test build of the updater trusts, once per build folder:
#   tools/make_test_keys.sh DIR
# DIR/updater.key, updater.pub  the update-signing key pair (minisign, no password)
# DIR/ca.key, ca.pem            a certificate authority for the local stand-in
# DIR/server.key, server.pem    the stand-in's TLS identity for 127.0.0.1 and localhost
# The private keys never leave the build folder. The files appear together or not at all.
set -euo pipefail
dir=${1:?usage: make_test_keys.sh DIR}
parent=$(dirname "$dir")
mkdir -p "$parent"
work=$(mktemp -d "$parent/.test-keys.XXXXXX")
trap 'rm -rf "$work"' EXIT
umask 077

minisign -G -W -p "$work/updater.pub" -s "$work/updater.key" >/dev/null

openssl req -x509 -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -sha256 -days 3650 \
  -subj "/CN=Nolu Moxle test CA" -keyout "$work/ca.key" -out "$work/ca.pem" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

openssl req -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -sha256 \
  -subj "/CN=127.0.0.1" -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
cat >"$work/server.ext" <<'EOF'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
EOF
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
  -days 3650 -sha256 -extfile "$work/server.ext" -out "$work/server.pem" 2>/dev/null
rm -f "$work/server.csr" "$work/server.ext" "$work/ca.srl"
chmod 644 "$work/updater.pub" "$work/ca.pem" "$work/server.pem"

rm -rf "$dir"
mv "$work" "$dir"
chmod 755 "$dir"
trap - EXIT
