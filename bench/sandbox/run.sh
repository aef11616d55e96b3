#!/usr/bin/env bash
# Latency and throughput of the stand-in platform server under 50 concurrent clients on loopback.
# Usage: bench/sandbox/run.sh [path to orvane-platform-sandbox] [seconds per run]
# Starts its own server on a free port with a temporary data directory and stops it at the end.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
binary="${1:-$here/../../build/default/platform_sandbox/orvane-platform-sandbox}"
seconds="${2:-15}"
data="$(mktemp -d)"
log="$data/server.log"

"$binary" --port 0 --data-dir "$data/db" >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$data"' EXIT

for _ in $(seq 1 600); do
    grep -q 'listening on' "$log" && break
    sleep 0.1
done
port="$(grep -o 'http://127.0.0.1:[0-9]*' "$log" | cut -d: -f3)"
base="http://127.0.0.1:$port/api/v1"

SANDBOX_TOKEN="$(curl -sf -X POST "$base/auth/headless-login" -H 'Content-Type: application/json' \
    -d '{"companyName":"orvane","username":"ops-admin","password":"orvane-demo"}' |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["access_token"])')"
SANDBOX_TO="$(date -u +%F)"
SANDBOX_FROM="$(date -u -d '29 days ago' +%F)"
export SANDBOX_TOKEN SANDBOX_TO SANDBOX_FROM

echo "== POST /monetization/reports/query (20 rows, 30 days, with the previous period), 50 connections"
wrk -t2 -c50 -d"${seconds}s" --latency -s "$here/report_query.lua" "$base/monetization/reports/query"
echo
echo "== GET /monetization/withdrawals?limit=20, 50 connections"
wrk -t2 -c50 -d"${seconds}s" --latency -s "$here/list.lua" "$base/monetization/withdrawals?limit=20"
echo
echo "== floor: GET /monetization/networks (static list, no SQL filters), 50 connections"
wrk -t2 -c50 -d"${seconds}s" --latency -s "$here/list.lua" "$base/monetization/networks"
