#!/bin/sh
# Installs what is missing, builds, and starts the game. Arguments go to the game.
set -eu
cd "$(dirname "$0")"
./scripts/install-deps
BUILD_DIR="${CRYPTSUM_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --parallel --target cryptsum
headless=0
for a in "$@"; do
  case "$a" in --headless|--validate-data|--help|-h) headless=1 ;; esac
done
if [ "$headless" -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "The game needs a window. To run it without one:" >&2
  echo "  ./run.sh --headless --frames 600" >&2
  echo "or start a virtual display first:  xvfb-run -a ./run.sh" >&2
  exit 2
fi
exec "$BUILD_DIR/src/app/cryptsum/cryptsum" "$@"
