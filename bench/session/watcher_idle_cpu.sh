#!/usr/bin/env bash
# CPU used by an idle session watcher at the 2 s interval, over a window of N seconds (default 60),
# measured from the kernel's nanosecond scheduler accounting of every thread of the watch process.
#   bench/session/watcher_idle_cpu.sh path/to/orvane-session [seconds]
set -euo pipefail
tool="$1"
seconds="${2:-60}"
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
export ORVANE_SESSION_RUNTIME_DIR="$dir"
printf '{"accessToken":"a","refreshToken":"r","expiresAt":1,"userKey":"u","scopes":["s"],"updatedBy":"bench"}' | "$tool" write
"$tool" watch --interval-ms 2000 >/dev/null &
pid=$!
sleep 1
cpu_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{ s += $1 } END { print s }'; }
start_cpu=$(cpu_ns); start_ns=$(date +%s%N)
sleep "$seconds"
end_cpu=$(cpu_ns); end_ns=$(date +%s%N)
awk -v c=$((end_cpu - start_cpu)) -v ns=$((end_ns - start_ns)) \
    'BEGIN { printf "idle watcher: %.3f ms CPU over %.1f s wall = %.5f %% of one core\n", c / 1e6, ns / 1e9, 100 * c / ns }'
