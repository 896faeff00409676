#!/bin/sh
# Installs what is missing, builds everything and runs every test through CTest.
# Exits non-zero on any failure. Extra arguments go to ctest.
set -eu
cd "$(dirname "$0")"
./scripts/install-deps
BUILD_DIR="${CRYPTSUM_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CRYPTSUM_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" --parallel
jobs="$(nproc 2>/dev/null || echo 2)"
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$jobs" --timeout 600 "$@"
