#!/bin/sh
# Prints two application RSA keys in stored form, one a line: Base64 of a
# fresh 16-byte IV followed by the PKCS#1 PEM of a 2048-bit private key
# enciphered with AES-256-CFB under the program key.
#   scripts/make_app_rsa_keys.sh PROGRAM_KEY > cmake/app_rsa_keys.txt
# Keys are redrawn until the PEM text is 1679 bytes, so every stored entry
# has the same length (2260 Base64 characters).
set -eu
program_key=${1:?program key (32 characters) required}
[ "${#program_key}" -eq 32 ] || { echo "program key must be 32 characters" >&2; exit 1; }
key_hex=$(printf %s "$program_key" | od -An -tx1 | tr -d ' \n')
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for i in 0 1; do
  while :; do
    openssl genrsa -traditional 2048 2>/dev/null > "$tmp/key.pem"
    [ "$(wc -c < "$tmp/key.pem")" -eq 1679 ] && break
  done
  openssl rand 16 > "$tmp/iv"
  iv_hex=$(od -An -tx1 < "$tmp/iv" | tr -d ' \n')
  openssl enc -aes-256-cfb -K "$key_hex" -iv "$iv_hex" -nosalt -in "$tmp/key.pem" > "$tmp/body"
  cat "$tmp/iv" "$tmp/body" | base64 -w0
  echo
done
