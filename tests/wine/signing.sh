#!/bin/sh
# The Windows build signs what it makes when given a certificate: a
# code-signing certificate of the test's own, a build of its own with it, and
# osslsigncode's verification of dovrelin.scr, dovrelin-setup.exe and the
# uninstaller that the installer writes (installed under Wine, in the saver
# tests' prefix, and uninstalled).
#   signing.sh SOURCE_ROOT TOOLCHAIN_FILE
# Exit code 0: every case held; 1: a case failed; 77: a tool is missing.
set -u
root=$1 toolchain=$2

needs="openssl osslsigncode makensis cmake Xvfb"
. "$(dirname "$0")/wine_prefix.sh"

echo "--- a certificate of the test's own"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Dovrelin test signer" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout "$work/key.pem" -out "$work/cert.pem" >"$work/openssl.log" 2>&1 || { cat "$work/openssl.log"; exit 1; }
# The password in a file of the maintainer's alone, as the build reads it.
(umask 077 && openssl rand -base64 18 >"$work/password")
openssl pkcs12 -export -in "$work/cert.pem" -inkey "$work/key.pem" -passout "file:$work/password" \
  -out "$work/signer.p12" >>"$work/openssl.log" 2>&1 || { cat "$work/openssl.log"; exit 1; }

echo "--- a build given it"
generator=""
command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
if cmake -S "$root/platform/win32" -B "$work/build" $generator -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
     -DDOVRELIN_SIGN_PKCS12="$work/signer.p12" -DDOVRELIN_SIGN_PASSWORD_FILE="$work/password" >"$work/build.log" 2>&1 &&
   cmake --build "$work/build" --target setup --parallel 4 >>"$work/build.log" 2>&1; then
  ok "built, signing dovrelin.scr and the installer"
else
  tail -n 20 "$work/build.log"
  fail "the signed build"
  exit 1
fi
grep -qF -- "$(cat "$work/password")" "$work/build/CMakeCache.txt" "$work/build/sign" "$work/build.log" &&
  fail "the password is written in the build"

# Whether osslsigncode takes FILE's signature, made with the test's certificate.
verified() {
  osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.log" 2>&1 &&
    grep -q "Dovrelin test signer" "$work/verify.log"
}
for file in dovrelin.scr dovrelin-setup.exe; do
  if verified "$work/build/$file"; then
    ok "$file: signed, osslsigncode verify takes it"
  else
    sed 's/^/  /' "$work/verify.log"
    fail "$file: osslsigncode verify refuses it"
  fi
done

echo "--- the uninstaller it writes"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
[ -s "$work/display" ] || skip "Xvfb did not start: $(tail -n 1 "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
make_prefix
installed=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -path '*/AppData/Local' -not -path '*/Public/*' | head -n 1)/Programs/Dovrelin
timeout 120 wine "$work/build/dovrelin-setup.exe" /S >/dev/null 2>&1
if verified "$installed/uninstall.exe"; then
  ok "uninstall.exe as installed: signed, osslsigncode verify takes it"
else
  sed 's/^/  /' "$work/verify.log"
  fail "uninstall.exe as installed: osslsigncode verify refuses it"
fi
# The prefix is the saver tests': left as it was.
timeout 60 wine "$(winepath -w "$installed/uninstall.exe")" /S >/dev/null 2>&1
for _ in $(seq 300); do [ ! -e "$installed" ] && break; sleep 0.2; done
[ -e "$installed" ] && fail "the signed build's uninstaller left $installed"
exit $failed
