#!/bin/sh
# Installs the build into an empty folder and starts the game from there with no
# environment settings: it must find its assets beside itself. Then breaks one
# installed data file, so that a game that read the build tree's assets instead
# would be caught.
# Last, an explicit CRYPTSUM_ASSETS must still win over the installed folder.
# Usage: staged_prefix.sh BUILD_DIR STAGE_DIR ABSOLUTE_DESTINATIONS(0|1) SOURCE_ASSETS
set -eu
build="$1"
stage="$2"
absolute="$3"
source_assets="$4"
rm -rf "$stage"
mkdir -p "$stage"
unset CRYPTSUM_ASSETS CRYPTSUM_SETTINGS CRYPTSUM_DATA_DIR
export CRYPTSUM_SERVER_URL=""
export HOME="$stage/home"

root="$stage/prefix"
if [ "$absolute" = 1 ]; then
    # A build for the /usr prefix puts its settings file in /etc (GNUInstallDirs):
    # under DESTDIR that path stays inside the stage too.
    DESTDIR="$stage/destdir" cmake --install "$build" --prefix "$root" >"$stage/install.log"
    root="$stage/destdir$root"
else
    cmake --install "$build" --prefix "$root" >"$stage/install.log"
fi

for f in bin/cryptsum bin/cryptsum-server bin/cryptsum-designer share/cryptsum/data; do
    if [ ! -e "$root/$f" ]; then
        echo "not installed: $f"
        exit 1
    fi
done

"$root/bin/cryptsum" --validate-data
"$root/bin/cryptsum" --headless --frames 60 --data "$stage/data"

# One installed data file made invalid: the installed game must now report it.
victim="$(find "$root/share/cryptsum/data" -name '*.json' | sort | head -n 1)"
echo '{ this is not json' >"$victim"
if "$root/bin/cryptsum" --validate-data >"$stage/broken.log" 2>&1; then
    echo "the installed game did not read its installed assets (it validated after $victim was broken)"
    exit 1
fi
if ! CRYPTSUM_ASSETS="$source_assets" "$root/bin/cryptsum" --validate-data >"$stage/explicit.log" 2>&1; then
    cat "$stage/explicit.log"
    echo "CRYPTSUM_ASSETS=$source_assets did not win over the installed assets"
    exit 1
fi
echo "staged prefix: the game ran from $root on its installed assets"
rm -rf "$stage"
