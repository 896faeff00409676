#!/bin/sh
# Checks the server's systemd unit with systemd-analyze verify, on a copy whose
# ExecStart names this build's program (the unit names the installed path).
# Usage: unit_verify.sh UNIT_FILE SERVER_PROGRAM WORK_DIR
set -eu
unit="$1"
program="$2"
work="$3"
if ! command -v systemd-analyze >/dev/null; then
    echo "SKIP: systemd-analyze is not installed (package systemd)"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work"
sed "s|^ExecStart=[^ ]*|ExecStart=$program|" "$unit" >"$work/cryptsum-server.service"
if ! systemd-analyze verify --man=no "$work/cryptsum-server.service" >"$work/verify.log" 2>&1; then
    cat "$work/verify.log"
    exit 1
fi
# verify reports some faults (unknown keys, bad values) only as messages.
if grep -v -e '^$' "$work/verify.log" | grep -q .; then
    cat "$work/verify.log"
    exit 1
fi
echo "systemd-analyze verify: the unit is clean"
rm -rf "$work"
