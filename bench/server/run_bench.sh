#!/bin/sh
# Load test of cryptsum-server on loopback with wrk.
# Usage: bench/server/run_bench.sh BUILD_DIR [SECONDS]
# Seeds boards of 1,000 and 1,000,000 records (kept in $BENCH_DB, default
# /tmp/cryptsum-bench.db, and reused), then drives AppRecord for players at
# the top, middle and bottom of each board, FetchRecords with Limit 100, and
# AppRecord with a rising value (every request a write).
# Environment: THREADS (server worker threads, default 4: twice the cores of a
# two-core server; connections no longer need a thread each),
# SERVER_CPUS and WRK_CPUS (taskset CPU lists, e.g. SERVER_CPUS=0,1
# WRK_CPUS=2-5 for a two-core server), BENCH_DB. With redis-server and
# redis-benchmark installed, redis_compare.sh prints the reference after ours.
set -eu
BUILD="$1"
SECONDS_PER_RUN="${2:-10}"
HERE="$(cd "$(dirname "$0")" && pwd)"
SERVER="$BUILD/src/app/server/cryptsum-server"
SEED="$BUILD/bench/server/cryptsum_server_bench_seed"
DB="${BENCH_DB:-/tmp/cryptsum-bench.db}"
WORK="$(mktemp -d)"
trap 'kill "$PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT

if [ ! -f "$DB" ]; then
  echo "seeding $DB ..." >&2
  "$SEED" "$DB"
  echo "bench-password" | "$SERVER" admin --db "$DB" --create account add bench >&2
fi

# taskset runs the program in its own process, so $! is the server itself.
SERVER_PIN=""; WRK_PIN=""
[ -n "${SERVER_CPUS:-}" ] && SERVER_PIN="taskset -c $SERVER_CPUS"
[ -n "${WRK_CPUS:-}" ] && WRK_PIN="taskset -c $WRK_CPUS"
$SERVER_PIN "$SERVER" --db "$DB" --port 0 --rate-limit 0 --threads "${THREADS:-4}" --log-level warn \
  > "$WORK/port" 2> "$WORK/log" &
PID=$!
while [ ! -s "$WORK/port" ]; do sleep 0.1; done
PORT="$(head -1 "$WORK/port")"
API="http://127.0.0.1:$PORT/api?v=1"

# A new player posting VALUE to BOARD; prints the session cookie.
player() {
  jar="$WORK/jar.$1.$2"
  curl -s -c "$jar" -b "$jar" -d "version=bench" \
    "$API&task=Authorize&Username=bench&Password=bench-password&AppUsername=&AppPasscode=" >/dev/null
  curl -s -c "$jar" -b "$jar" -d "version=bench" "$API&task=CreateAppUser" >/dev/null
  curl -s -c "$jar" -b "$jar" -d "version=bench" "$API&task=AppRecord&Value=$2&Name=$1" >/dev/null
  echo "CryptsumSession=$(awk '$6 == "CryptsumSession" {print $7}' "$jar")"
}

run() {
  label="$1"; cookie="$2"; url="$3"; script="${4:-post.lua}"
  out="$(COOKIE="$cookie" $WRK_PIN wrk -t4 -c16 -d"${SECONDS_PER_RUN}s" --latency -s "$HERE/$script" "$url")"
  rps="$(echo "$out" | awk '/Requests\/sec/ {print $2}')"
  p50="$(echo "$out" | awk '$1 == "50%" {print $2}')"
  p99="$(echo "$out" | awk '$1 == "99%" {print $2}')"
  errors="$(echo "$out" | awk '/Non-2xx/ {print $5}')"
  printf '%-34s %10s req/s   p50 %-9s p99 %-9s %s\n' "$label" "$rps" "$p50" "$p99" "${errors:+non-2xx: $errors}"
}

for board in Bench_1k Bench_1m; do
  for position in top:1000000 middle:50000 bottom:-1; do
    name="${position%%:*}"; value="${position#*:}"
    cookie="$(player "$board" "$value")"
    rank="$(curl -s -b "$cookie" -d v=1 "$API&task=AppRecord&Value=$value&Name=$board" | base64 -d |
            sed 's/.*"Rank":\([0-9]*\).*/\1/')"
    run "AppRecord $board $name (rank $rank)" "$cookie" "$API&task=AppRecord&Value=$value&Name=$board"
  done
  run "FetchRecords $board Limit=100" "$cookie" "$API&task=FetchRecords&Name=$board&Limit=100"
  BOARD="$board" run "AppRecord $board rising (writes)" "$(player "$board" 0)" "$API" rising.lua
done

# The reference beside ours, on the same cores, when Debian's redis-server is
# installed.
if command -v redis-server >/dev/null && command -v redis-benchmark >/dev/null; then
  "$HERE/redis_compare.sh"
fi
