#!/bin/sh
# One window per session: with a window running, a second launch with a
# file hands the file to it and ends; --new-window starts a window of its
# own. Runs in a private D-Bus session on a virtual X server.
#   tests/desktop/single_instance_test.sh PROGRAM
set -eu
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export NO_AT_BRIDGE=1 HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
mkdir -p "$HOME" "$work/files"
printf 'x' >"$work/files/report.QOVE"

cd "$work/files"
dbus-run-session -- xvfb-run -a -s '-screen 0 1600x1000x24' sh -c '
  program=$1 work=$2
  fail() { echo "FAIL: $*" >&2; kill "$primary" 2>/dev/null; exit 1; }
  named() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner app.dalvero.Dalvero | grep -q true
  }
  "$program" >"$work/primary.log" 2>&1 &
  primary=$!
  i=0
  until named; do
    i=$((i + 1)); [ $i -lt 300 ] || fail "the first window never registered"; sleep 0.1
  done

  # The file is named relative to this folder; the window runs elsewhere.
  timeout 30 "$program" report.QOVE >"$work/second.log" 2>&1 || fail "second launch: $(cat "$work/second.log")"
  grep -q "Handed $work/files/report.QOVE to the running Dalvero window" "$work/second.log" ||
    fail "second launch did not hand over: $(cat "$work/second.log")"
  i=0
  until grep -q "launch file: $work/files/report.QOVE (project)" "$work/primary.log"; do
    i=$((i + 1)); [ $i -lt 100 ] || fail "the window did not get the file: $(cat "$work/primary.log")"; sleep 0.1
  done

  "$program" --new-window >"$work/third.log" 2>&1 &
  third=$!
  sleep 3
  kill -0 "$third" 2>/dev/null || fail "--new-window did not keep a window of its own: $(cat "$work/third.log")"
  kill "$third" "$primary"
  wait "$third" "$primary" 2>/dev/null || true
' sh "$program" "$work"
echo "single instance checked"
