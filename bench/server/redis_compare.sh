#!/bin/sh
# The same-machine reference for the board figures: Debian's redis-server on
# the server's cores (SERVER_CPUS) with a 1,000,000-member sorted set, driven
# by redis-benchmark with 16 connections: ZRANK (against a rank answer), ZADD
# (against a rising write) and ZREVRANGE 0 99 (against FetchRecords Limit=100).
# Prints one line per command in run_bench.sh's format. The bench is not part
# of CI; install the reference with: apt-get install redis-server redis-tools
# Usage: bench/server/redis_compare.sh [REQUESTS]
set -eu
REQUESTS="${1:-200000}"
WORK="$(mktemp -d)"
PORT="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
PIN=""; [ -n "${SERVER_CPUS:-}" ] && PIN="taskset -c $SERVER_CPUS"
CLIENT_PIN=""; [ -n "${WRK_CPUS:-}" ] && CLIENT_PIN="taskset -c $WRK_CPUS"
# Durable like the game server would be asked to be: no snapshots, an
# append-only file synced every second.
$PIN redis-server --port "$PORT" --bind 127.0.0.1 --dir "$WORK" --save "" \
  --appendonly yes --appendfsync everysec --daemonize no --loglevel warning >"$WORK/log" 2>&1 &
PID=$!
trap 'kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
until redis-cli -p "$PORT" ping >/dev/null 2>&1; do sleep 0.1; done

python3 - <<'PY' | redis-cli -p "$PORT" --pipe >/dev/null
import sys
out = sys.stdout.buffer
for i in range(1000000):
    member = b"member:%012d" % i  # redis-benchmark's __rand_int__ is 12 digits
    score = b"%d" % ((i * 7919) % 1000003)
    out.write(b"*4\r\n$4\r\nZADD\r\n$5\r\nboard\r\n$%d\r\n%s\r\n$%d\r\n%s\r\n"
              % (len(score), score, len(member), member))
PY

bench() {
  label="$1"; shift
  line="$($CLIENT_PIN redis-benchmark -p "$PORT" -c 16 -n "$REQUESTS" -r 1000000 --csv "$@" | tail -1)"
  # "test","rps","avg","min","p50","p95","p99","max"
  echo "$line" | tr -d '"' | awk -F, -v label="$label" \
    '{printf "%-34s %10s req/s   p50 %-9s p99 %-9s\n", label, $2, $5 "ms", $7 "ms"}'
}
bench "Redis ZRANK (1,000,000 members)" zrank board "member:__rand_int__"
bench "Redis ZADD" zadd board __rand_int__ "member:__rand_int__"
bench "Redis ZREVRANGE 0 99" zrevrange board 0 99 withscores
