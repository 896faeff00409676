#!/bin/sh
# Renders every sound effect into this folder (OGG) and rewrites sounds.json.
# Needs python3 and sox with OGG support; the build never runs this.
set -eu
cd "$(dirname "$0")"
rm -f ./*.ogg
python3 make_sounds.py
for f in ./*.ogg; do
  printf '%-44s %s\n' "$f" "$(sox "$f" -n stats 2>&1 | awk '/Pk lev dB/ {pk=$4} /RMS lev dB/ {rms=$4} END {print "peak " pk " dB, rms " rms " dB"}')"
done
