#!/usr/bin/env bash
# The program started where no display can be opened exits 101 with one line on standard error.
set -u
program="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/run"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$tmp/run" HOME="$tmp" ORVANE_SESSION_RUNTIME_DIR="$tmp/session" \
    "$program" >"$tmp/out" 2>"$tmp/err" || status=$?
echo "exit status: $status"; echo "stderr:"; cat "$tmp/err"
[ "$status" -eq 101 ] || { echo "FAIL: expected exit status 101"; exit 1; }
grep -q '^error while running the Orvane monetization app: ' "$tmp/err" || { echo "FAIL: no fatal message"; exit 1; }
[ "$(grep -c 'error while running' "$tmp/err")" -eq 1 ] || { echo "FAIL: message not on one line"; exit 1; }
echo PASS
