#!/bin/bash
# Measures the windowed game under a virtual X display: frames per second and
# CPU per frame of a battle the bot plays (--demo), peak resident memory, time
# from launch to the first frame on screen and to the menu taking input. For
# comparison it measures the peer arithmetic game TuxMath (Debian package
# tuxmath) the same way in the same run, from outside: its window map, its first
# presented frame, its own demonstration game's frame rate and CPU, its peak
# memory. Not a test; prints a table.
#
# Usage: bench/game/measure.sh [path/to/cryptsum]
# Needs: xvfb (Xvfb), xdotool, x11-utils (xdpyinfo), a C compiler, tuxmath.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$root/build/src/app/cryptsum/cryptsum}
tuxmath=${TUXMATH:-/usr/games/tuxmath}
warm=${WARM:-10}   # seconds from launch when the battle sample starts
until=${UNTIL:-25} # and when it ends

for tool in Xvfb xdotool xdpyinfo cc; do
    command -v $tool >/dev/null || { echo "measure.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$game" ] || { echo "measure.sh: no game program at $game" >&2; exit 1; }

work=$(mktemp -d)
cc -O2 -shared -fPIC -o "$work/present_counter.so" "$root/bench/game/present_counter.c" -ldl || exit 1

display=:$((90 + RANDOM % 100))
Xvfb $display -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
cleanup() { kill $xvfb 2>/dev/null; }
trap cleanup EXIT

ticks=$(getconf CLK_TCK)
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
hwm_kb() { awk '/VmHWM/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
frames() { awk 'NF == 2 && $1 != "first_ms" {n = $2} END {print n + 0}' "$1"; }
first_ms() { awk '$1 == "first_ms" {print $2}' "$1"; }

# run NAME WINDOW_PATTERN COMMAND...: launches, times the window map, samples
# CPU and presented frames between $warm and $until seconds, then stops it.
run() {
    local name=$1 pattern=$2
    shift 2
    local log=$work/$name.present
    local start
    start=$(now_ms)
    PRESENT_LOG=$log LD_PRELOAD=$work/present_counter.so "$@" >"$work/$name.out" 2>&1 &
    local pid=$!
    # Polled every 20 ms (xdotool's own --sync waits half a second between looks).
    for _ in $(seq 1000); do
        xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 && break
        sleep 0.02
    done
    local mapped=$(( $(now_ms) - start ))
    while [ $(( $(now_ms) - start )) -lt $((warm * 1000)) ]; do sleep 0.05; done
    local c1 f1 t1 c2 f2 t2 peak
    c1=$(cpu_ticks $pid); f1=$(frames "$log"); t1=$(now_ms)
    while [ $(( $(now_ms) - start )) -lt $((until * 1000)) ]; do sleep 0.05; done
    c2=$(cpu_ticks $pid); f2=$(frames "$log"); t2=$(now_ms)
    peak=$(hwm_kb $pid)
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    awk -v n="$name" -v m="$mapped" -v first="$(first_ms "$log")" -v f=$((f2 - f1)) \
        -v t=$((t2 - t1)) -v c=$((c2 - c1)) -v hz="$ticks" -v kb="$peak" 'BEGIN {
        fps = f * 1000 / t; cpu = f > 0 ? c / hz * 1000 / f : 0;
        printf "%s\t%d\t%s\t%.1f\t%.2f\t%.0f%%\t%.1f\n", n, m, first, fps, cpu,
               c / hz * 1000 / t * 100, kb / 1024 }' >>"$work/table"
}

# Our game: the bot plays the first Adventure level from launch.
run cryptsum Cryptsum "$game" --data "$work/cryptsum-data" --demo --seed 3 --digit-delay 0.4 \
    --after $((until + 2))
# The same forced onto OpenGL (which Mesa itself draws in software under a
# virtual display). GL=0 skips it.
if [ "${GL:-1}" != 0 ]; then
    CRYPTSUM_RENDERER=gpu run cryptsum-gl Cryptsum "$game" --data "$work/cryptsum-gl-data" \
        --demo --seed 3 --digit-delay 0.4 --after $((until + 2))
fi
# TuxMath: its own demonstration game, windowed and silent, with its own home.
if [ -x "$tuxmath" ]; then
    mkdir -p "$work/tuxhome"
    HOME=$work/tuxhome run tuxmath-demo 'tux' "$tuxmath" --windowed --nosound --demo
    # Its menu alone: the first frame and the window map, without the demo.
    warm=2 until=4 HOME=$work/tuxhome run tuxmath-menu 'tux' "$tuxmath" --windowed --nosound
else
    echo "measure.sh: $tuxmath is not installed (apt-get install -y tuxmath); measuring only ours" >&2
fi

echo "program	window mapped ms	first frame ms	fps	CPU ms/frame	CPU	peak MB (VmHWM)"
cat "$work/table"
echo
echo "cryptsum's own log:"
grep -hE "first frame drawn|menu takes input|battle frames|battle over" "$work/cryptsum.out" | sed 's/^/  /'
rm -rf "$work"
