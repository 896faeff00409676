#!/bin/sh
# Load test of the push fetch (FetchPushMessages) on loopback with wrk.
# Usage: bench/server/push_bench.sh BUILD_DIR [SECONDS]
# Seeds DEVICES registered devices (default 10,000) following "all" and 100
# messages, then fetches for a random device per request: once with nothing
# new (the steady poll) and once with the last ten messages in each answer,
# three runs each.
# Environment: THREADS (server worker threads, default 4), SERVER_CPUS and
# WRK_CPUS (taskset CPU lists, e.g. SERVER_CPUS=0,1 WRK_CPUS=2-5), DEVICES.
set -eu
BUILD="$1"
SECONDS_PER_RUN="${2:-10}"
HERE="$(cd "$(dirname "$0")" && pwd)"
SERVER="$BUILD/src/app/server/cryptsum-server"
DEVICES="${DEVICES:-10000}"
MESSAGES=100
WORK="$(mktemp -d)"
DB="$WORK/push.db"
PID=""
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$WORK"' EXIT

echo "bench-password" | "$SERVER" admin --db "$DB" --create account add bench >&2
python3 "$HERE/push_seed.py" "$DB" "$DEVICES" "$MESSAGES"

SERVER_PIN=""; WRK_PIN=""
[ -n "${SERVER_CPUS:-}" ] && SERVER_PIN="taskset -c $SERVER_CPUS"
[ -n "${WRK_CPUS:-}" ] && WRK_PIN="taskset -c $WRK_CPUS"
$SERVER_PIN "$SERVER" --db "$DB" --port 0 --rate-limit 0 --threads "${THREADS:-4}" --log-level warn \
  > "$WORK/port" 2> "$WORK/log" &
PID=$!
while [ ! -s "$WORK/port" ]; do sleep 0.1; done
PORT="$(head -1 "$WORK/port")"
API="http://127.0.0.1:$PORT/api?v=1"

jar="$WORK/jar"
curl -s -c "$jar" -b "$jar" -d "version=bench&Username=bench&Password=bench-password" \
  "$API&task=Authorize" >/dev/null
COOKIE="CryptsumSession=$(awk '$6 == "CryptsumSession" {print $7}' "$jar")"
# One answer checked by hand: ten messages for device 1.
curl -s -b "$COOKIE" -d "Token=bench-device-1&After=$((MESSAGES - 10))" \
  "$API&task=FetchPushMessages" | base64 -d | grep -q '"Body":"bench message 100"' ||
  { echo "the fetch did not answer as expected" >&2; exit 1; }

run() {
  label="$1"; after="$2"
  out="$(COOKIE="$COOKIE" DEVICES="$DEVICES" AFTER="$after" $WRK_PIN wrk -t4 -c16 \
         -d"${SECONDS_PER_RUN}s" --latency -s "$HERE/push_fetch.lua" "$API&task=FetchPushMessages")"
  rps="$(echo "$out" | awk '/Requests\/sec/ {print $2}')"
  p50="$(echo "$out" | awk '$1 == "50%" {print $2}')"
  p99="$(echo "$out" | awk '$1 == "99%" {print $2}')"
  errors="$(echo "$out" | awk '/Non-2xx/ {print $5}')"
  printf '%-40s %10s req/s   p50 %-9s p99 %-9s %s\n' "$label" "$rps" "$p50" "$p99" "${errors:+non-2xx: $errors}"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# The ten-message run first: it writes nothing. The steady poll then
# acknowledges the ten once per device (one write each) and reads after that.
for i in 1 2 3; do
  run "FetchPushMessages, 10 new ($DEVICES devices)" "$((MESSAGES - 10))"
done
for i in 1 2 3; do
  run "FetchPushMessages, nothing new ($DEVICES devices)" "$MESSAGES"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
