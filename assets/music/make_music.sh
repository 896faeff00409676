#!/bin/sh
# Composes and renders the music loops into this folder (OGG) and rewrites
# music.json. Needs python3 and sox with OGG support; the build never runs this.
set -eu
cd "$(dirname "$0")"
python3 make_music.py
for f in ./*.ogg; do
  printf '%-28s %6ss  %s\n' "$f" "$(soxi -D "$f")" "$(sox "$f" -n stats 2>&1 | awk '/Pk lev dB/ {pk=$4} /RMS lev dB/ {rms=$4} END {print "peak " pk " dB, rms " rms " dB"}')"
done
