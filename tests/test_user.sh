#!/bin/sh
# Makes the ordinary user that the desktop tests run their sessions as when
# run as root (sway and XScreenSaver refuse root): a system user without a
# home or a login shell. Does nothing when the user is there, or when not
# root. Safe beside copies of itself: useradd locks the account files and
# fails while another holds them, or once another has made the user, so a
# failed attempt is checked and tried again, never taken as the answer.
# scripts/setup runs it once; CTest runs it before the tests that need it.
set -eu
user=dovrelin-test
[ "$(id -u)" -eq 0 ] || exit 0
exists() { getent passwd "$user" >/dev/null && getent group "$user" >/dev/null; }
for _ in $(seq 100); do
  exists && exit 0
  useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" \
    2>/dev/null && exists && exit 0
  sleep 0.1
done
echo "tests: the user $user could not be made (useradd failed)" >&2
exit 1
