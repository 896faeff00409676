#!/bin/sh
# Runs the windowed game under a virtual X display, takes a screenshot of the
# main menu and of a battle the bot is playing (in software, and once more
# through the accelerated renderer), and checks what they show.
# Usage: screenshots.sh CRYPTSUM_PROGRAM OUTPUT_DIR
set -u
game=$1
out=$2
here=$(dirname "$0")

if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "FAIL: xvfb-run is not installed; the screenshot test needs a virtual X display" >&2
    echo "      (scripts/install-deps installs the packages xvfb and xauth)" >&2
    exit 1
fi
if ! command -v python3 >/dev/null 2>&1; then
    echo "FAIL: python3 is needed to read the screenshots" >&2
    exit 1
fi

rm -rf "$out"
mkdir -p "$out"
status=0

shoot() {
    name=$1
    shift
    # Each run has a fresh data folder: a new player, the first level open.
    if ! xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --data "$out/$name-data" \
        --screenshot "$out/$name.png" "$@" >"$out/$name.log" 2>&1; then
        echo "FAIL: the game did not end cleanly taking the $name screenshot; its output:" >&2
        tail -n 20 "$out/$name.log" >&2
        status=1
        return 1
    fi
    return 0
}

# The menu, a few seconds after launch (time enough on a busy machine, where the
# first run also creates the embedded server's account).
if shoot menu --after 5; then
    python3 "$here/check_screenshot.py" menu "$out/menu.png" || status=1
fi
# A battle: the bot selects the first monster and then thinks for a minute, so
# the monster walks with its question shown when the picture is taken.
if shoot battle --demo --seed 3 --digit-delay 60 --after 8; then
    python3 "$here/check_screenshot.py" battle "$out/battle.png" || status=1
fi
# The same battle through the accelerated renderer (OpenGL, which Mesa draws
# under the virtual display), whose shapes are filled by the GPU's triangles.
export CRYPTSUM_RENDERER=gpu
if shoot battle-gpu --demo --seed 3 --digit-delay 60 --after 8; then
    python3 "$here/check_screenshot.py" battle "$out/battle-gpu.png" || status=1
fi
unset CRYPTSUM_RENDERER
exit $status
