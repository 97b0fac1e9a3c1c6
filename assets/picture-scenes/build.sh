#!/bin/sh
# Composes the picture-scene backgrounds and their composition data into a
# resource root (see compose.py). Needs the word pictures of the same root, so it
# runs after assets/pictures/build.sh; skipped while its inputs are unchanged.
#
# Usage: build.sh OUTDIR
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi

HERE=$(cd "$(dirname "$0")" && pwd)
REPO=$(cd "$HERE/../.." && pwd)
OUT=$(cd "$1" && pwd)
TABLE=$REPO/core/data/picture-scenes.tsv
STAMP=$OUT/.picture-scenes-stamp
PY=/usr/bin/python3

inputs_hash() {
    {
        (cd "$HERE" && find . -type f ! -name '*.pyc' | LC_ALL=C sort | xargs sha256sum)
        sha256sum "$TABLE" "$REPO/assets/pictures/svg.py"
        (cd "$OUT" && find words/images -name '*.png' | LC_ALL=C sort | xargs sha256sum)
        rsvg-convert --version
        "$PY" -c 'import PIL, numpy; print(PIL.__version__, numpy.__version__)'
    } | sha256sum | cut -d' ' -f1
}

outputs_present() {
    tail -n +2 "$STAMP" | while read -r file; do
        [ -f "$OUT/$file" ] || return 1
    done
}

HASH=$(inputs_hash)
if [ -f "$STAMP" ] && [ "$(head -n 1 "$STAMP")" = "$HASH" ] && outputs_present; then
    echo "picture scenes up to date in $OUT"
    exit 0
fi

rm -rf "$OUT/wordsPremium/background" "$OUT/wordsPremium/thumbnail" "$OUT/wordsPremium/composition"
PYTHONDONTWRITEBYTECODE=1 "$PY" "$HERE/compose.py" "$TABLE" "$OUT"
{
    echo "$HASH"
    (cd "$OUT" && find wordsPremium -type f | LC_ALL=C sort)
} >"$STAMP.tmp"
mv "$STAMP.tmp" "$STAMP"
