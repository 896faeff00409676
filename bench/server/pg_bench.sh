#!/bin/sh
# Load test of one or two cryptsum-server instances on one database, for the
# figures that compare SQLite with PostgreSQL.
# Usage: bench/server/pg_bench.sh BUILD_DIR [SECONDS]
# Environment:
#   DATABASE      a postgresql:// URL (seeded with pg_seed.sql through psql
#                 when it has no records); unset: the SQLite file BENCH_DB
#                 (default /tmp/cryptsum-pg-bench.db, seeded with
#                 cryptsum_server_bench_seed plus a 10,000-record board)
#   INSTANCES     1 or 2 (2 needs DATABASE)
#   SERVER_CPUS   cores of the first instance (taskset list, e.g. 0,1)
#   SECOND_CPUS   cores of the second instance (default 2,3)
#   WRK_CPUS      cores of wrk (one wrk per instance, both on these)
#   THREADS       worker threads of each instance (default 12 on PostgreSQL,
#                 where a request holds its worker, and a connection, during
#                 its round trip: more only add database processes that
#                 take turns on the database's cores; 4 on SQLite)
#   BOARDS        boards to drive (default "Bench_10k Bench_1m")
#   DB_CPUS       cores of the database (e.g. "6 7"): each row then tells how
#                 busy they were during it
# For each board: AppRecord that is not higher for players at the top,
# middle and bottom, FetchRecords Limit=100, and AppRecord with a rising value
# (every request a write; each instance its own player). With two instances a
# row is the sum of both rates and the higher p99. The load average is
# printed before and after.
set -eu
BUILD="$1"
SECONDS_PER_RUN="${2:-10}"
HERE="$(cd "$(dirname "$0")" && pwd)"
SERVER="$BUILD/src/app/server/cryptsum-server"
SEED="$BUILD/bench/server/cryptsum_server_bench_seed"
INSTANCES="${INSTANCES:-1}"
BOARDS="${BOARDS:-Bench_10k Bench_1m}"
WORK="$(mktemp -d)"
PIDS=""
trap 'for p in $PIDS; do kill "$p" 2>/dev/null || true; done; rm -rf "$WORK"' EXIT
LOAD_BEFORE="$(cut -d' ' -f1-3 /proc/loadavg)"

if [ -n "${DATABASE:-}" ]; then
  DB="$DATABASE"
  DB_FLAG=--database
  THREADS="${THREADS:-12}"
  "$SERVER" migrate --database "$DB" >&2
  if [ "$(psql "$DB" -tAc "SELECT COUNT(*) FROM records")" = "0" ]; then
    echo "seeding $DB ..." >&2
    psql -q -v ON_ERROR_STOP=1 -f "$HERE/pg_seed.sql" "$DB" >&2
    echo "bench-password" | "$SERVER" admin --database "$DB" account add bench >&2
  fi
else
  [ "$INSTANCES" = 1 ] || { echo "two instances need a PostgreSQL DATABASE" >&2; exit 2; }
  DB="${BENCH_DB:-/tmp/cryptsum-pg-bench.db}"
  DB_FLAG=--db
  THREADS="${THREADS:-4}"
  if [ ! -f "$DB" ]; then
    echo "seeding $DB ..." >&2
    "$SEED" "$DB"
    echo "bench-password" | "$SERVER" admin --db "$DB" --create account add bench >&2
    # The 10,000-record board: the first 10,000 fillers with their values on
    # the 1,000,000 board, and its counts built as the schema migration does.
    sqlite3 "$DB" <<'EOF'
BEGIN;
INSERT OR IGNORE INTO boards (name) VALUES ('Bench_10k');
INSERT INTO records (board_id, app_user_id, app_id, value, data, time_created, time_updated)
SELECT (SELECT id FROM boards WHERE name = 'Bench_10k'), r.app_user_id, r.app_id, r.value,
       r.data, r.time_created, r.time_updated
FROM records r WHERE r.board_id = (SELECT id FROM boards WHERE name = 'Bench_1m')
  AND r.app_user_id <= 1000010000;
WITH RECURSIVE levels(l) AS (SELECT 0 UNION ALL SELECT l + 1 FROM levels WHERE l < 15)
INSERT INTO board_counts (board_id, level, bucket, count)
SELECT board_id, l, value >> (4 * l), COUNT(*) FROM records, levels
WHERE board_id = (SELECT id FROM boards WHERE name = 'Bench_10k')
GROUP BY board_id, l, value >> (4 * l);
COMMIT;
EOF
  fi
fi

WRK_PIN=""
[ -n "${WRK_CPUS:-}" ] && WRK_PIN="taskset -c $WRK_CPUS"

# Starts instance $1 on cores $2; its API address goes to $WORK/api.$1.
start() {
  pin=""
  [ -n "$2" ] && pin="taskset -c $2"
  $pin "$SERVER" "$DB_FLAG" "$DB" --port 0 --rate-limit 0 --threads "$THREADS" --log-level info \
    > "$WORK/port.$1" 2> "$WORK/log.$1" &
  PIDS="$PIDS $!"
  while [ ! -s "$WORK/port.$1" ]; do sleep 0.1; done
  echo "http://127.0.0.1:$(head -1 "$WORK/port.$1")/api?v=1" > "$WORK/api.$1"
}
start 1 "${SERVER_CPUS:-}"
[ "$INSTANCES" = 2 ] && start 2 "${SECOND_CPUS:-2,3}"
API="$(cat "$WORK/api.1")"

# A new player (through instance 1) posting VALUE ($2) to BOARD ($1); prints
# the session cookie, which every instance accepts.
player() {
  jar="$(mktemp "$WORK/jar.XXXXXX")"
  curl -s -c "$jar" -b "$jar" -d "version=bench" \
    "$API&task=Authorize&Username=bench&Password=bench-password&AppUsername=&AppPasscode=" >/dev/null
  curl -s -c "$jar" -b "$jar" -d "version=bench" "$API&task=CreateAppUser" >/dev/null
  curl -s -c "$jar" -b "$jar" -d "version=bench" "$API&task=AppRecord&Value=$2&Name=$1" >/dev/null
  echo "CryptsumSession=$(awk '$6 == "CryptsumSession" {print $7}' "$jar")"
}

# The busy and total jiffies of the cores in DB_CPUS, from /proc/stat.
cpu_ticks() {
  for c in ${DB_CPUS:-}; do
    awk -v c="cpu$c" '$1 == c {print $2 + $3 + $4 + $7 + $8, $2 + $3 + $4 + $5 + $6 + $7 + $8}' /proc/stat
  done | awk '{b += $1; t += $2} END {print b + 0, t + 0}'
}

# wrk against every instance at once: LABEL, QUERY (after the API address),
# SCRIPT, then one cookie per instance.
run() {
  ticks_before="$(cpu_ticks)"
  label="$1"; query="$2"; script="$3"; shift 3
  threads=4
  [ "$INSTANCES" = 2 ] && threads=2
  i=0; wrks=""
  for cookie in "$@"; do
    i=$((i + 1))
    url="$(cat "$WORK/api.$i")$query"
    COOKIE="$cookie" $WRK_PIN wrk -t$threads -c16 -d"${SECONDS_PER_RUN}s" --latency \
      -s "$HERE/$script" "$url" > "$WORK/wrk.$i" &
    wrks="$wrks $!"
  done
  for w in $wrks; do wait "$w"; done
  rates=""; total=0; p99=""
  for n in $(seq 1 "$i"); do
    rate="$(awk '/Requests\/sec/ {print $2}' "$WORK/wrk.$n")"
    tail="$(awk '$1 == "99%" {print $2}' "$WORK/wrk.$n")"
    errors="$(awk '/Non-2xx/ {print $5}' "$WORK/wrk.$n")"
    rates="${rates:+$rates + }$rate"
    total="$(echo "$total + $rate" | bc)"
    p99="${p99:+$p99 / }$tail${errors:+ (non-2xx: $errors)}"
  done
  busy=""
  if [ -n "${DB_CPUS:-}" ]; then
    busy="$(echo "$ticks_before $(cpu_ticks)" |
            awk '{t = $4 - $2; if (t > 0) printf "   database cores %.0f%% busy", 100 * ($3 - $1) / t}')"
  fi
  printf '%-36s %10s req/s (%s)   p99 %s%s\n' "$label" "$total" "$rates" "$p99" "$busy"
}

cookies() {  # one cookie per instance: the same player, or $2 new ones
  if [ "$1" = same ]; then
    for n in $(seq 1 "$INSTANCES"); do printf '%s ' "$2"; done
  else
    for n in $(seq 1 "$INSTANCES"); do printf '%s ' "$(player "$2" 0)"; done
  fi
}

echo "instances: $INSTANCES, database: $(echo "$DB" | sed 's/:[^:@/]*@/:***@/')"
for board in $BOARDS; do
  for position in top:1000000 middle:50000 bottom:-1; do
    name="${position%%:*}"; value="${position#*:}"
    cookie="$(player "$board" "$value")"
    rank="$(curl -s -b "$cookie" -d v=1 "$API&task=AppRecord&Value=$value&Name=$board" | base64 -d |
            sed 's/.*"Rank":\([0-9]*\).*/\1/')"
    # shellcheck disable=SC2046
    run "AppRecord $board $name (rank $rank)" "&task=AppRecord&Value=$value&Name=$board" post.lua \
      $(cookies same "$cookie")
  done
  # shellcheck disable=SC2046
  run "FetchRecords $board Limit=100" "&task=FetchRecords&Name=$board&Limit=100" post.lua \
    $(cookies same "$cookie")
  # shellcheck disable=SC2046
  BOARD="$board" run "AppRecord $board rising (writes)" "" rising.lua $(cookies new "$board")
done

# The writers' grouping, from each server's last log line.
for p in $PIDS; do kill -INT "$p"; done
for p in $PIDS; do wait "$p" 2>/dev/null || true; done
PIDS=""
for n in $(seq 1 "$INSTANCES"); do
  sed -n "s/.*stopped; record writes: /instance $n record writes: /p" "$WORK/log.$n"
done
echo "load average before: $LOAD_BEFORE; after: $(cut -d' ' -f1-3 /proc/loadavg)"
