#!/bin/sh
# Signs a Windows program in place with the maintainer's code-signing
# certificate, for the build (dovrelin.scr) and for makensis (the uninstaller
# and dovrelin-setup.exe, from !uninstfinalize and !finalize).
#   sign.sh PKCS12 PASSWORD_FILE TIMESTAMP_URL FILE
# PKCS12 holds the certificate, its chain and its key; PASSWORD_FILE holds
# the key's password on its first line, so that the password is on no
# command line and in no build file; TIMESTAMP_URL is an RFC 3161 time-stamp
# server, or "none". Nothing is left but FILE, signed, or as it was when
# signing fails (exit code 2, and why in one line).
set -eu
[ $# -eq 4 ] || { echo "usage: sign.sh PKCS12 PASSWORD_FILE TIMESTAMP_URL FILE" >&2; exit 2; }
pkcs12=$1 password=$2 timestamp=$3 file=$4
signed="$file.signed"
rm -f "$signed"
set -- -pkcs12 "$pkcs12" -readpass "$password" -h sha256 -n "Dovrelin screen saver"
[ "$timestamp" = none ] || set -- "$@" -ts "$timestamp"
if ! log=$(osslsigncode sign "$@" -in "$file" -out "$signed" 2>&1); then
  rm -f "$signed"
  echo "sign.sh: cannot sign $file: $(printf '%s\n' "$log" | grep -v '^Succeeded' | tail -n 1)" >&2
  exit 2
fi
mv -f "$signed" "$file"
