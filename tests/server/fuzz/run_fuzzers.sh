#!/bin/sh
# Builds the server's libFuzzer targets with clang (address and undefined
# behaviour sanitizers) and runs each for SECONDS (default 60) on a copy of its
# committed seed corpus. Exits non-zero when any of them found a crash.
# usage: tests/server/fuzz/run_fuzzers.sh [SECONDS] [WORK_DIR]
set -eu

SECONDS_EACH="${1:-60}"
ROOT="$(cd "$(dirname "$0")/../../.." && pwd)"
HERE="$ROOT/tests/server/fuzz"
WORK="${2:-$(mktemp -d)}"
mkdir -p "$WORK"
CXX="${FUZZ_CXX:-clang++}"
FLAGS="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$ROOT"
SODIUM="$(pkg-config --cflags --libs libsodium)"
ICU="$(pkg-config --cflags --libs icu-uc icu-i18n)"

build() {
  name="$1"; shift
  # shellcheck disable=SC2086
  "$CXX" $FLAGS -o "$WORK/$name" "$HERE/$name.cpp" "$@"
}

# The game's sources (headers under src/), each compiled once and shared by
# the targets that need it.
GAME_FLAGS="-I$ROOT/src"
game() {
  for source in "$@"; do
    object="$WORK/obj/$(echo "$source" | tr / _).o"
    if [ ! -f "$object" ]; then
      mkdir -p "$WORK/obj"
      # shellcheck disable=SC2086
      "$CXX" $FLAGS $GAME_FLAGS -c -o "$object" "$ROOT/src/$source"
    fi
    echo "$object"
  done
}
FMT="$(pkg-config --cflags --libs fmt)"
SPDLOG="$(pkg-config --cflags --libs spdlog fmt)"
DATA="framework/data/BaseObject.cpp"
TEXT="framework/text/TextTemplate.cpp framework/text/Variable.cpp framework/text/TextController.cpp
  framework/util/UtilityController.cpp framework/util/DateTime.cpp"
RECORDS="framework/data/AppRecordData.cpp framework/data/LevelRecordData.cpp records/EventData.cpp
  records/PlayerRankData.cpp content/LevelData.cpp"

build FormFuzz "$ROOT/server/http/Form.cpp"
build RequestFuzz "$ROOT/server/http/Form.cpp"
# shellcheck disable=SC2086
build EnvelopeFuzz "$ROOT/server/http/Envelope.cpp" "$ROOT/server/security/Secrets.cpp" \
  "$ROOT/server/http/WorkPool.cpp" $SODIUM
# shellcheck disable=SC2086
build UsernameFuzz "$ROOT/server/tasks/UsernameRules.cpp" $ICU
# shellcheck disable=SC2046,SC2086
build RecordFuzz $GAME_FLAGS $(game $DATA $TEXT $RECORDS) $SPDLOG
# shellcheck disable=SC2046,SC2086
build TextFuzz $GAME_FLAGS $(game $DATA $TEXT) $SPDLOG
# shellcheck disable=SC2046,SC2086
build LocationStatusFuzz $GAME_FLAGS $(game $DATA records/LocationStatus.cpp) $FMT

# The targets run side by side (each uses one core), so the whole run takes
# about SECONDS, not SECONDS times the number of targets.
TARGETS="FormFuzz:form RequestFuzz:request EnvelopeFuzz:envelope UsernameFuzz:username
  RecordFuzz:records TextFuzz:text LocationStatusFuzz:locationstatus"
pids=""
for pair in $TARGETS; do
  name="${pair%%:*}"
  corpus="$WORK/corpus-${pair##*:}"
  mkdir -p "$corpus"
  cp "$HERE/corpus/${pair##*:}/"* "$corpus/"
  echo "fuzzing $name for ${SECONDS_EACH}s"
  "$WORK/$name" -max_total_time="$SECONDS_EACH" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$WORK/$name-" "$corpus" >"$WORK/$name.log" 2>&1 &
  pids="$pids $!:$name"
done
failed=0
for entry in $pids; do
  name="${entry#*:}"
  if wait "${entry%%:*}"; then
    echo "$name:"
    tail -3 "$WORK/$name.log"
  else
    tail -40 "$WORK/$name.log"
    echo "$name found a crash; the input is in $WORK/$name-*" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzzing: no crash"
