#!/bin/sh
# The kiosk's user unit brings the program back after `kill -9`, on the page
# it showed and under the same remote token (frontend/scripts/kiosk-unit-restart.mjs
# checks it in Chromium). Runs a systemd user manager of its own, with its own
# runtime and configuration folders below a temporary folder, and ends it
# afterwards; a session's own manager and files are left alone.
#
# systemd refuses a user manager when the machine was not booted with it
# (no /run/systemd/system, as in a container whose first process is not
# systemd). As root, the manager then runs in a private mount namespace in
# which that folder exists; nothing outside the namespace changes.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
export DALVERO_BINARY="${DALVERO_BINARY:-$root/build/dalvero}"
[ -x "$DALVERO_BINARY" ] || "$root/scripts/build.sh"

home=$(mktemp -d /tmp/dalvero-unit-XXXXXX)
mkdir -m 700 "$home/run" "$home/config"
manager=/lib/systemd/systemd
if [ -d /run/systemd/system ]; then
  XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config" "$manager" --user >"$home/manager.log" 2>&1 &
elif [ "$(id -u)" -eq 0 ]; then
  XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config" unshare --mount --propagation private \
    sh -c 'mount -t tmpfs tmpfs /run/systemd && mkdir /run/systemd/system && exec "$0" --user' "$manager" \
    >"$home/manager.log" 2>&1 &
else
  echo "No user manager can run here: the system was not booted with systemd and this is not root." >&2
  rm -rf "$home"
  exit 1
fi
manager_pid=$!
stop() {
  kill "$manager_pid" 2>/dev/null || true
  wait "$manager_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap stop EXIT
export XDG_RUNTIME_DIR="$home/run" DALVERO_UNIT_HOME="$home"
for _ in $(seq 50); do
  [ -S "$home/run/systemd/private" ] && break
  sleep 0.2
done
echo "user manager $manager_pid: $(systemctl --user is-system-running || true)"
cd "$root/frontend"
node scripts/kiosk-unit-restart.mjs
