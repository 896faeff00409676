#!/bin/sh
# The figures that compare SQLite with PostgreSQL, in one run: SQLite one
# instance, PostgreSQL one instance, PostgreSQL two instances (pg_bench.sh
# each time), the first instance on cores 0,1, the second on 2,3, wrk on 4,5
# for every row (the database's own processes belong on two other cores,
# e.g. 6,7).
# Usage: DATABASE=postgresql://... bench/server/pg_figures.sh BUILD_DIR [SECONDS]
# SOCKET_DATABASE, when set, is the same database by its unix socket
# (postgresql://user@/db?host=SOCKET_FOLDER&port=N): the two PostgreSQL runs
# are then repeated over it. DB_CPUS (e.g. "6 7"), the database's cores, adds
# how busy they were to every row.
set -eu
HERE="$(cd "$(dirname "$0")" && pwd)"
: "${DATABASE:?a postgresql:// URL}"
PG="$DATABASE"
echo "== SQLite, one instance"
env -u DATABASE SERVER_CPUS=0,1 WRK_CPUS=4,5 "$HERE/pg_bench.sh" "$@"
echo "== PostgreSQL, one instance"
DATABASE="$PG" INSTANCES=1 SERVER_CPUS=0,1 WRK_CPUS=4,5 "$HERE/pg_bench.sh" "$@"
echo "== PostgreSQL, two instances"
DATABASE="$PG" INSTANCES=2 SERVER_CPUS=0,1 SECOND_CPUS=2,3 WRK_CPUS=4,5 "$HERE/pg_bench.sh" "$@"
if [ -n "${SOCKET_DATABASE:-}" ]; then
  echo "== PostgreSQL, one instance, unix socket"
  DATABASE="$SOCKET_DATABASE" INSTANCES=1 SERVER_CPUS=0,1 WRK_CPUS=4,5 "$HERE/pg_bench.sh" "$@"
  echo "== PostgreSQL, two instances, unix socket"
  DATABASE="$SOCKET_DATABASE" INSTANCES=2 SERVER_CPUS=0,1 SECOND_CPUS=2,3 WRK_CPUS=4,5 \
    "$HERE/pg_bench.sh" "$@"
fi
