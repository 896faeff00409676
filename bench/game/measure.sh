#!/bin/bash
# Measures the windowed game beside the peer arithmetic game TuxMath (Debian
# package tuxmath) under a virtual X display of its own, from outside both
# programs: the window map, the first presented frame, the time until the first
# scene reacts to input (an XTest prober clicking or pressing a key, each held
# 20 ms, every 30 ms from the first steady picture until the window's picture
# changes; bench/game/input_probe.c), frames per second and CPU of
# the main menu (its mummies marching), of a still screen and of a battle (ours: the bot plays the first Adventure
# level; TuxMath: its own demonstration game), and peak resident memory.
# Every measurement is taken ROUNDS times (default 3), the programs
# interleaved, and the table shows the medians with the load average before and
# after. Not a test; prints a table. The machine's load changes the CPU
# figures: compare CPU work with callgrind (bench/game/README.md) when the load
# is high.
#
# Usage: bench/game/measure.sh [path/to/cryptsum]
# With BEFORE=path/to/another/cryptsum, that build is measured too, interleaved
# with the first, in rows of its own (for before/after comparisons).
# Needs: xvfb (Xvfb), xdotool, x11-utils (xdpyinfo, xlsclients), libxtst-dev,
# a C compiler, tuxmath.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$root/build/src/app/cryptsum/cryptsum}
tuxmath=${TUXMATH:-/usr/games/tuxmath}
rounds=${ROUNDS:-3}
gl=${GL:-1} # 0 skips our game forced onto OpenGL (Mesa's software GL here)

for tool in Xvfb xdotool xdpyinfo xlsclients cc; do
    command -v $tool >/dev/null || { echo "measure.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$game" ] || { echo "measure.sh: no game program at $game" >&2; exit 1; }
variants="cryptsum=$game"
if [ -n "${BEFORE:-}" ]; then
    [ -x "$BEFORE" ] || { echo "measure.sh: no game program at $BEFORE" >&2; exit 1; }
    variants="before=$BEFORE $variants"
fi
have_tux=1
[ -x "$tuxmath" ] || {
    have_tux=0
    echo "measure.sh: $tuxmath is not installed (apt-get install -y tuxmath); measuring only ours" >&2
}

work=$(mktemp -d)
cc -O2 -shared -fPIC -o "$work/present_counter.so" "$root/bench/game/present_counter.c" -ldl || exit 1
cc -O2 -o "$work/input_probe" "$root/bench/game/input_probe.c" -lXtst -lX11 || exit 1

# A display of our own: a number with neither a socket nor a lock file, an
# Xvfb that really started on it (its lock holds our Xvfb's process id) and no
# client but us.
xvfb=
for n in $(shuf -i 40-99); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    export DISPLAY=:$n
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    if kill -0 $xvfb 2>/dev/null && [ "$(tr -d ' ' </tmp/.X$n-lock 2>/dev/null)" = "$xvfb" ] &&
        xdpyinfo >/dev/null 2>&1; then
        break
    fi
    kill $xvfb 2>/dev/null
    wait $xvfb 2>/dev/null
    xvfb=
done
[ -n "$xvfb" ] || { echo "measure.sh: could not start a virtual display" >&2; exit 1; }
cleanup() {
    kill $xvfb 2>/dev/null
    wait $xvfb 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
no_clients() {
    local others
    kill -0 $xvfb 2>/dev/null && xdpyinfo >/dev/null 2>&1 ||
        { echo "measure.sh: our display $DISPLAY is gone" >&2; return 1; }
    others=$(xlsclients 2>/dev/null)
    [ -z "$others" ] || { echo "measure.sh: other clients on $DISPLAY: $others" >&2; return 1; }
}
no_clients || exit 1

ticks=$(getconf CLK_TCK)
now_ms() { echo $(($(date +%s%N) / 1000000)); }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
hwm_kb() { awk '/VmHWM/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
threads() { awk '/Threads/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
frames() { awk 'NF == 2 && $1 != "first_ms" {n = $2} END {print n + 0}' "$1"; }
first_ms() { awk '$1 == "first_ms" {print $2} END {}' "$1" | head -1; }
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

# sample NAME PATTERN WARM UNTIL COMMAND...: launches, times the window map,
# samples CPU and presented frames between WARM and UNTIL seconds after launch,
# then stops it. Adds "NAME mapped first fps cpu_per_frame cpu_per_60hz_frame
# core_percent peak_mb threads" to the samples.
sample() {
    local name=$1 pattern=$2 warm=$3 until=$4
    shift 4
    no_clients || return
    local log=$work/$name.present
    local start
    start=$(now_ms)
    PRESENT_LOG=$log LD_PRELOAD=$work/present_counter.so "$@" >>"$work/$name.out" 2>&1 &
    local pid=$!
    # Polled every 20 ms (xdotool's own --sync waits half a second between looks).
    for _ in $(seq 1000); do
        xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 && break
        sleep 0.02
    done
    local mapped=$(($(now_ms) - start))
    while [ $(($(now_ms) - start)) -lt $((warm * 1000)) ]; do sleep 0.05; done
    local c1 f1 t1 c2 f2 t2 peak th
    c1=$(cpu_ticks $pid); f1=$(frames "$log"); t1=$(now_ms)
    while [ $(($(now_ms) - start)) -lt $((until * 1000)) ]; do sleep 0.05; done
    c2=$(cpu_ticks $pid); f2=$(frames "$log"); t2=$(now_ms)
    peak=$(hwm_kb $pid)
    th=$(threads $pid)
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    awk -v n="$name" -v m="$mapped" -v first="$(first_ms "$log")" -v f=$((f2 - f1)) \
        -v t=$((t2 - t1)) -v c=$((c2 - c1)) -v hz="$ticks" -v kb="$peak" -v th="$th" 'BEGIN {
        ms = c / hz * 1000; fst = first == "" ? -1 : first; per = f > 0 ? ms / f : 0;
        printf "%s %d %s %.1f %.2f %.3f %.1f %.1f %d\n", n, m, fst, f * 1000 / t, per,
               ms / (t / 1000 * 60), ms / t * 100, kb / 1024, th
    }' >>"$work/samples"
    rm -f "$log"
}

# stop PID: ends a program, forcibly when it ignores the polite signal (a
# program in the middle of a game may ask before it quits).
stop() {
    kill "$1" 2>/dev/null
    for _ in $(seq 20); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

# probe NAME PATTERN INPUT FROM COMMAND...: launches the program with the
# prober beside it, its reference a picture from FROM ms on; prints the ms from
# launch to the first change (-1: none).
probe() {
    local name=$1 pattern=$2 input=$3 from=$4
    shift 4
    no_clients || { echo -1; return; }
    local limit=20000
    [ "$input" = none ] && limit=$((from + 6000))
    "$work/input_probe" "$pattern" "$input" 0.2 $limit "$from" >"$work/$name.react" \
        2>>"$work/$name.probe" &
    local probe=$!
    "$@" >>"$work/$name.out" 2>&1 &
    local pid=$!
    wait $probe
    stop $pid
    cat "$work/$name.react"
}

# react NAME PATTERN INPUT LAUNCHER: launch to the first reaction to input
# ("NAME ms") and, in a launch of its own, to the first change with no input
# ("NAME-alone ms"); LAUNCHER KEY prints the command of a launch. When the
# picture moves on by itself no later than it reacts (a splash that takes no
# input), both are measured again with the reference taken from that change
# on, up to three times: the figure is then the reaction of the scene after
# it, and "NAME-from ms" says from when.
react() {
    local name=$1 pattern=$2 input=$3 launcher=$4
    local from=0 with alone pass
    for pass in 1 2 3; do
        # shellcheck disable=SC2046 # the launcher's words are the command
        with=$(probe $name "$pattern" "$input" $from $($launcher $name$pass))
        # shellcheck disable=SC2046
        alone=$(probe $name-alone "$pattern" none $from $($launcher $name-alone$pass))
        with=${with:--1} alone=${alone:--1}
        if [ "$alone" -lt 0 ] || { [ "$with" -ge 0 ] && [ "$with" -lt "$alone" ]; }; then
            break
        fi
        from=$alone
    done
    printf "%s %s\n%s-alone %s\n%s-from %s\n" $name "$with" $name "$alone" $name $from \
        >>"$work/reactions"
}

# The programs are started directly (env execs them), so that the process
# measured is the program itself.
ours() { echo env CRYPTSUM_RENDERER="${renderer:-}" "$bin" --data "$work/data-$name-$1"; }
tux="env HOME=$work/tuxhome $tuxmath --windowed --nosound"
ours_launch() { echo "$(ours "react$round-$1") --after 20"; }
# Each launch timed for input has a home of its own: the keys may change
# TuxMath's saved state, which the other launches must not see.
tux_launch() {
    mkdir -p "$work/tuxhome-$round-$1"
    echo "env HOME=$work/tuxhome-$round-$1 $tuxmath --windowed --nosound"
}
mkdir -p "$work/tuxhome"
load_before=$(loadavg)

for round in $(seq "$rounds"); do
    rm -rf "$work"/data-*
    # The main menu, its mummies marching behind the level list; and a
    # screen where nothing moves (Settings).
    for v in $variants; do
        name=${v%%=*} bin=${v#*=}
        sample $name-menu Cryptsum 6 16 $(ours menu$round) --after 18
        sample $name-still Cryptsum 6 16 $(ours still$round) --scene Settings --after 18
    done
    # TuxMath's menu after its splash and title animation.
    [ $have_tux = 1 ] && sample tuxmath-menu tux 12 22 $tux
    # Battles: our bot, TuxMath's own demonstration game.
    for v in $variants; do
        name=${v%%=*} bin=${v#*=}
        sample $name-battle Cryptsum 10 20 $(ours battle$round) --demo --seed 3 \
            --digit-delay 0.4 --after 22
    done
    [ $have_tux = 1 ] && sample tuxmath-battle tux 10 20 $tux --demo
    if [ "$gl" != 0 ]; then
        for v in $variants; do
            name=${v%%=*} bin=${v#*=}
            sample $name-battle-gl Cryptsum 10 20 $(renderer=gpu ours gl$round) \
                --demo --seed 3 --digit-delay 0.4 --after 22
        done
    fi
    # Launch to the first reaction to input: ours a click on "Show Menu" (the
    # first menu opens on the marching mummies; the menu's buttons appear),
    # TuxMath the Return key; and the control, when each picture first changes
    # with no input at all (ours: the corridor's lights warming up).
    for v in $variants; do
        name=${v%%=*} bin=${v#*=}
        react $name Cryptsum click:0.5,0.954 ours_launch
    done
    [ $have_tux = 1 ] && react tuxmath tux key:Return tux_launch
done
load_after=$(loadavg)

median() { sort -n | awk '{v[NR] = $1} END {print NR ? v[int((NR + 1) / 2)] : "-"}'; }
col() { awk -v n="$1" -v c="$2" '$1 == n {print $c}' "$work/samples" 2>/dev/null | median; }
react_ms() { awk -v n="$1" '$1 == n {print $2}' "$work/reactions" 2>/dev/null | median; }
row() { # row LABEL NAME
    printf "%-26s %8s %8s %8s %8s %8s %8s %7s %7s\n" "$1" "$(col "$2" 2)" "$(col "$2" 3)" \
        "$(col "$2" 4)" "$(col "$2" 5)" "$(col "$2" 6)" "$(col "$2" 7)%" "$(col "$2" 8)" \
        "$(col "$2" 9)"
}

echo "load average before: $load_before; after: $load_after ($(nproc) cores); medians of $rounds interleaved runs"
printf "%-26s %8s %8s %8s %8s %8s %8s %7s %7s\n" "" "mapped" "first" "fps" "ms/frame" \
    "ms/60Hz" "core" "peak MB" "threads"
for v in $variants; do row "${v%%=*} menu (mummies)" ${v%%=*}-menu; done
for v in $variants; do row "${v%%=*} still screen" ${v%%=*}-still; done
[ $have_tux = 1 ] && row "tuxmath menu (after splash)" tuxmath-menu
for v in $variants; do row "${v%%=*} battle" ${v%%=*}-battle; done
[ $have_tux = 1 ] && row "tuxmath demo game" tuxmath-battle
if [ "$gl" != 0 ]; then
    for v in $variants; do row "${v%%=*} battle, forced GL" ${v%%=*}-battle-gl; done
fi
echo
echo "ms from launch until a fifth of the window changes from its first steady picture,"
echo "with input sent every 30 ms, each held 20 ms (XTest), and with none (-1: none seen)."
echo "Where a program's picture moved on by itself first (a splash taking no input),"
echo "both are timed again from that change on: the reaction of the scene after it."
reaction() { # reaction NAME INPUT
    local from
    from=$(react_ms "$1-from")
    printf "  %s %s with %s, %s alone" "$1" "$(react_ms "$1")" "$2" "$(react_ms "$1-alone")"
    [ "$from" != - ] && [ "$from" -gt 0 ] &&
        printf " (both from %s ms on, where its first scene moved on by itself)" "$from"
    echo
}
for v in $variants; do reaction "${v%%=*}" clicks; done
[ $have_tux = 1 ] && reaction tuxmath "Return keys"
for f in "$work"/*.probe; do [ -s "$f" ] && sed "s|^input_probe|  $(basename "$f" .probe)|" "$f"; done
echo
echo "mapped/first: ms from launch to the window map / the first presented frame;"
echo "ms/frame: CPU per presented frame; ms/60Hz: CPU per 1/60 s; core: share of one core."
echo
echo "cryptsum's own log (last round):"
grep -hE "first frame drawn|menu takes input|battle frames|battle over" \
    "$work/cryptsum-menu.out" "$work/cryptsum-battle.out" 2>/dev/null | tail -6 | sed 's/^/  /'
