#!/usr/bin/env bash
# The orvane-session tool as scripts use it: answers on stdout, errors alone on stderr, exit status.
set -euo pipefail
tool="$1"
dir=$(mktemp -d)
watch_pid=""
cleanup() { [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
export ORVANE_SESSION_RUNTIME_DIR="$dir/runtime"

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "expected [$2], got [$1]"; }

expect_eq "$("$tool" read)" "null"

args='{"accessToken":"a1","refreshToken":"r1","idToken":null,"expiresAt":100,"orgId":"o","userKey":"u:o","scopes":["s1"],"updatedBy":"cli-test"}'
expect_eq "$(echo "$args" | "$tool" write)" ""
view=$("$tool" read)
case "$view" in
  '{"loggedOut":false,"accessToken":"a1","refreshToken":"r1","idToken":null,"expiresAt":100,"orgId":"o","userKey":"u:o","scopes":["s1"],"updatedBy":"cli-test","updatedAt":'*) ;;
  *) fail "unexpected view $view" ;;
esac

# A guard that does not match: the error text alone on stderr, non-zero status, file unchanged.
before=$(cat "$ORVANE_SESSION_RUNTIME_DIR/orvane-session.json")
guarded='{"accessToken":"a2","refreshToken":"r2","expiresAt":200,"userKey":"u:o","scopes":[],"updatedBy":"x","expectedSession":{"accessToken":"a1","refreshToken":"r1","userKey":"u:o","updatedAt":1}}'
if err=$(echo "$guarded" | "$tool" write 2>&1 >/dev/null); then fail "guarded write should fail"; fi
expect_eq "$err" "session changed"
expect_eq "$(cat "$ORVANE_SESSION_RUNTIME_DIR/orvane-session.json")" "$before"

if err=$(echo '{"accessToken":' | "$tool" write 2>&1 >/dev/null); then fail "bad JSON should fail"; fi
expect_eq "$err" "invalid arguments: standard input is not one JSON object"
if "$tool" frobnicate 2>/dev/null; then fail "unknown command should fail"; fi

# watch prints one line per event; start it, then change the session from another process.
"$tool" watch --interval-ms 50 > "$dir/events" &
watch_pid=$!
sleep 0.3  # the watcher's first reading; changes before it are (rightly) not announced
echo "$args" | sed 's/"u:o"/"other:o"/; s/"a1"/"b1"/' | "$tool" write
"$tool" clear
for _ in $(seq 1 300); do
  [ "$(wc -l < "$dir/events")" -ge 2 ] && break
  sleep 0.1
done
expect_eq "$(sed -n 1p "$dir/events")" '{"event":"orvane-session-changed","payload":null}'
case "$(cat "$dir/events")" in
  *'{"event":"orvane-identity-changed","payload":"other:o"}'*|*'{"event":"orvane-identity-changed","payload":null}'*) ;;
  *) fail "no identity event in $(cat "$dir/events")" ;;
esac

expect_eq "$("$tool" read | head -c 17)" '{"loggedOut":true'
[ "$(wc -l < "$ORVANE_SESSION_RUNTIME_DIR/orvane-session.audit.jsonl")" -eq 1 ] || fail "one audit line expected"
echo "cli: all checks passed"
