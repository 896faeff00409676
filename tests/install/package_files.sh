#!/bin/sh
# Builds the two Debian packages from the build folder and checks that each holds
# what makes it installable: programs, assets, desktop entry, icons, metainfo and
# manual pages for the game; program, manual page, unit and settings for the server.
# Usage: package_files.sh BUILD_DIR OUT_DIR
set -eu
build="$1"
out="$2"
if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
    echo "SKIP: dpkg-deb or dpkg-shlibdeps (dpkg-dev) is not installed"
    exit 77
fi
rm -rf "$out"
mkdir -p "$out"
(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >cpack.log 2>&1) || {
    cat "$out/cpack.log"
    exit 1
}

check() {
    name="$1"
    shift
    deb="$(find "$out" -maxdepth 1 -name "${name}_*.deb" | head -n 1)"
    if [ -z "$deb" ]; then
        echo "no package $name in $out"
        exit 1
    fi
    dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$out/$name.files"
    for pattern in "$@"; do
        if ! grep -Eq "$pattern" "$out/$name.files"; then
            echo "$name: no file matches $pattern"
            exit 1
        fi
    done
}

check cryptsum '/bin/cryptsum$' '/bin/cryptsum-designer$' '/share/cryptsum/data/levels\.json$' \
    '/share/cryptsum/sounds/' '/share/applications/org\.cryptsum\.Cryptsum\.desktop$' \
    '/share/icons/hicolor/48x48/apps/org\.cryptsum\.Cryptsum\.png$' \
    '/share/icons/hicolor/64x64/apps/org\.cryptsum\.Cryptsum\.png$' \
    '/share/icons/hicolor/128x128/apps/org\.cryptsum\.Cryptsum\.png$' \
    '/share/icons/hicolor/256x256/apps/org\.cryptsum\.Cryptsum\.png$' \
    '/share/icons/hicolor/scalable/apps/org\.cryptsum\.Cryptsum\.svg$' \
    '/share/metainfo/org\.cryptsum\.Cryptsum\.metainfo\.xml$' \
    '/share/man/man6/cryptsum\.6(\.gz)?$' '/share/man/man1/cryptsum-designer\.1(\.gz)?$' \
    '/share/doc/cryptsum/copyright$'
if grep -q 'cryptsum-server' "$out/cryptsum.files"; then
    echo "cryptsum: holds server files"
    exit 1
fi

check cryptsum-server '/bin/cryptsum-server$' '/share/man/man1/cryptsum-server\.1(\.gz)?$' \
    '/lib/systemd/system/cryptsum-server\.service$' '/lib/sysusers\.d/cryptsum-server\.conf$' \
    '/etc/cryptsum/server\.conf$' '/share/doc/cryptsum-server/copyright$'
if grep -q '/share/cryptsum/' "$out/cryptsum-server.files"; then
    echo "cryptsum-server: holds the game's assets"
    exit 1
fi

# shlibdeps filled in the library dependencies.
for deb in "$out"/*.deb; do
    depends="$(dpkg-deb --field "$deb" Depends)"
    case "$depends" in
        *libc6*) ;;
        *) echo "$deb: no computed library dependencies: $depends"; exit 1 ;;
    esac
done
dpkg-deb --field "$(find "$out" -maxdepth 1 -name 'cryptsum_*.deb')" Depends | grep -q libsdl2 || {
    echo "cryptsum: SDL2 missing from Depends"
    exit 1
}
if dpkg-deb --field "$(find "$out" -maxdepth 1 -name 'cryptsum-server_*.deb')" Depends | grep -q libsdl2; then
    echo "cryptsum-server: depends on SDL2"
    exit 1
fi
echo "packages:"
ls -l "$out"/*.deb
rm -rf "$out"
