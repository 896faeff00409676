#!/bin/sh
# Load test of cryptsum-server on loopback with wrk.
# Usage: bench/server/run_bench.sh BUILD_DIR [SECONDS]
# Seeds boards of 1,000 and 1,000,000 records (kept in $BENCH_DB, default
# /tmp/cryptsum-bench.db, and reused), then drives AppRecord for players at
# the top, middle and bottom of each board, FetchRecords with Limit 100, and
# AppRecord with a rising value (every request a write).
# Environment: THREADS (server worker threads, default 2: a record write does
# not hold a worker while its group commits, so two workers keep two cores
# busy beside the two network threads; with 4, ranks took twice the thread
# switches a request and about a fifth more CPU; 4 on PostgreSQL, whose
# queries wait on the database), NETWORK_THREADS (default 1: on two cores
# one network thread beside the record writer answered more rising writes
# and ranks than two, which spent the difference waking each other),
# SERVER_CPUS and WRK_CPUS (taskset CPU lists, e.g. SERVER_CPUS=0,1
# WRK_CPUS=2-5 for a two-core server), BENCH_DB, and DATABASE: a
# postgresql:// URL of a database to run on instead of the SQLite file
# (seeded with pg_seed.sql through psql when it has no records yet; pin the
# database's own processes to other cores). With redis-server and
# redis-benchmark installed, redis_compare.sh runs the reference on the same
# cores and a table puts each of ours beside its Redis counterpart, with the
# load average before and after.
set -eu
BUILD="$1"
SECONDS_PER_RUN="${2:-10}"
HERE="$(cd "$(dirname "$0")" && pwd)"
SERVER="$BUILD/src/app/server/cryptsum-server"
SEED="$BUILD/bench/server/cryptsum_server_bench_seed"
DB="${BENCH_DB:-/tmp/cryptsum-bench.db}"
WORK="$(mktemp -d)"
trap 'kill "$PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
LOAD_BEFORE="$(cut -d' ' -f1-3 /proc/loadavg)"

DB_FLAG=--db
DEFAULT_THREADS=2
if [ -n "${DATABASE:-}" ]; then
  DB="$DATABASE"
  DB_FLAG=--database
  DEFAULT_THREADS=4
  "$SERVER" migrate --database "$DB" >&2
  if [ "$(psql "$DB" -tAc "SELECT COUNT(*) FROM records")" = "0" ]; then
    echo "seeding $DB ..." >&2
    psql -q -v ON_ERROR_STOP=1 -f "$HERE/pg_seed.sql" "$DB" >&2
    echo "bench-password" | "$SERVER" admin --database "$DB" account add bench >&2
  fi
elif [ ! -f "$DB" ]; then
  echo "seeding $DB ..." >&2
  "$SEED" "$DB"
  echo "bench-password" | "$SERVER" admin --db "$DB" --create account add bench >&2
fi

# taskset runs the program in its own process, so $! is the server itself.
SERVER_PIN=""; WRK_PIN=""
[ -n "${SERVER_CPUS:-}" ] && SERVER_PIN="taskset -c $SERVER_CPUS"
[ -n "${WRK_CPUS:-}" ] && WRK_PIN="taskset -c $WRK_CPUS"
$SERVER_PIN "$SERVER" "$DB_FLAG" "$DB" --port 0 --rate-limit 0 --threads "${THREADS:-$DEFAULT_THREADS}" \
  --network-threads "${NETWORK_THREADS:-1}" --log-level info \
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
  printf '%-34s %10s req/s   p50 %-9s p99 %-9s %s\n' "$label" "$rps" "$p50" "$p99" "${errors:+non-2xx: $errors}" |
    tee -a "$WORK/ours"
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

# The writer's grouping, from the server's last log line.
kill -INT "$PID"; wait "$PID" 2>/dev/null || true
sed -n 's/.*stopped; record writes: /record writes: /p' "$WORK/log"

# The reference beside ours, on the same cores, when Debian's redis-server is
# installed: each rank answer against ZRANK, FetchRecords against ZREVRANGE,
# the rising writes against ZADD.
if command -v redis-server >/dev/null && command -v redis-benchmark >/dev/null; then
  "$HERE/redis_compare.sh" | tee "$WORK/redis"
  echo
  awk '
    function ms(t) { if (t ~ /us$/) return t / 1000; if (t ~ /ms$/) return t + 0; if (t ~ /s$/) return t * 1000; return t }
    # A line: LABEL  RATE req/s   p50 X   p99 Y
    function parse() {
      match($0, /[0-9.]+ req\/s/); label = substr($0, 1, RSTART - 1); sub(/ +$/, "", label)
      rate = substr($0, RSTART, RLENGTH) + 0
      p = $0; sub(/.*p99 /, "", p); split(p, f, " "); tail = ms(f[1])
    }
    FNR == NR { parse(); ours[++n] = label; rps[n] = rate; p99[n] = tail; next }
    { parse()
      if (label ~ /ZRANK/) { zr = rate; zrp = tail }
      if (label ~ /ZADD/) { za = rate; zap = tail }
      if (label ~ /ZREVRANGE/) { zv = rate; zvp = tail } }
    END {
      printf "%-42s %9s %8s   %-15s %9s %8s %6s\n", "ours", "req/s", "p99 ms", "Redis", "req/s", "p99 ms", "ratio"
      for (i = 1; i <= n; i++) {
        if (ours[i] ~ /rising/) { r = "ZADD"; rr = za; rp = zap }
        else if (ours[i] ~ /FetchRecords/) { r = "ZREVRANGE 0 99"; rr = zv; rp = zvp }
        else { r = "ZRANK"; rr = zr; rp = zrp }
        printf "%-42s %9.0f %8.2f   %-15s %9.0f %8.2f %5.0f%%\n", ours[i], rps[i], p99[i], r, rr, rp, (rr > 0 ? 100 * rps[i] / rr : 0)
      }
    }' "$WORK/ours" "$WORK/redis"
fi
echo "load average before: $LOAD_BEFORE; after: $(cut -d' ' -f1-3 /proc/loadavg)"
