#!/bin/sh
# Builds the Debian packages: a Release build for the /usr prefix with Debian's
# hardening flags, then `cpack -G DEB`. The packages land in the build folder:
# cryptsum_VERSION_ARCH.deb (the game) and cryptsum-server_VERSION_ARCH.deb.
# Usage: packaging/build-deb.sh [BUILD_DIR]   (default build-deb)
# CC, CXX and CRYPTSUM_CMAKE_ARGS pass through (the CI builds with clang).
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-deb}"
# Every hardening option Debian has (bindnow as well as the default ones).
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
# CPack strips the programs and makes no debug-symbol package, so no debug
# information is built.
export DEB_CFLAGS_MAINT_STRIP="-g" DEB_CXXFLAGS_MAINT_STRIP="-g"
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
# Given as cache settings, not in the environment, so that they apply to a build
# folder configured before as well.
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" \
    -DCRYPTSUM_BUILD_TESTS=OFF -DCRYPTSUM_BUILD_BENCH=OFF ${CRYPTSUM_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" --parallel
(cd "$BUILD_DIR" && cpack -G DEB)
ls -l "$BUILD_DIR"/*.deb
