#!/bin/sh
# A throwaway certificate authority and a server certificate for 127.0.0.1 signed by it, for the
# tests of the HTTPS client against the loopback server. Usage: make-test-certificates.sh DIR
# A pair that still verifies and has a day left is kept, so tests reading it never see it change;
# a new pair is made beside it and renamed into place.
set -eu
dir=$1
mkdir -p "$dir"
if openssl verify -CAfile "$dir/ca.pem" "$dir/server.pem" >/dev/null 2>&1 &&
  openssl x509 -checkend 86400 -noout -in "$dir/server.pem" >/dev/null 2>&1 &&
  [ -s "$dir/server-key.pem" ]; then
  exit 0
fi
work=$(mktemp -d "$dir.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj "/CN=Quillmoor Test Authority" -keyout ca-key.pem -out ca.pem 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -subj "/CN=127.0.0.1" -keyout server-key.pem -out server.csr 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 2 \
  -extfile server.ext -out server.pem 2>/dev/null
for file in ca-key.pem server-key.pem server.pem ca.pem; do mv -f "$file" "$dir/$file"; done
