#!/bin/sh
# Builds the game's sounds into a resource root: the six system sounds
# (OUTDIR/sounds/) and the word recordings in the twelve languages
# (OUTDIR/words/sounds<code>/<id>.ogg) of the catalogue words and the
# picture-scene objects. Outputs that are up to date are kept.
#
# Usage: assets/audio/build.sh OUTDIR
set -eu

if [ "$#" -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
python=/usr/bin/python3

missing=""
for tool in espeak-ng sox oggenc "$python"; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
"$python" -c 'import numpy' 2>/dev/null || missing="$missing python3-numpy"
if [ -n "$missing" ]; then
  echo "audio: missing$missing; install the packages of $here/packages.txt" >&2
  exit 1
fi

catalogue=$repo/core/data/catalogue.tsv
pronunciation=$repo/core/data/pronunciation.tsv
scene_objects=$repo/core/data/picture-scenes.tsv
scene_pronunciation=$repo/core/data/picture-scene-pronunciation.tsv
for table in "$catalogue" "$pronunciation" "$scene_objects" "$scene_pronunciation"; do
  if [ ! -f "$table" ]; then
    echo "audio: $table not found" >&2
    exit 1
  fi
done

mkdir -p "$1"
"$python" -B "$here/system_sounds.py" "$1"
"$python" -B "$here/word_recordings.py" "$catalogue" "$pronunciation" "$1" \
  "$scene_objects" "$scene_pronunciation"
