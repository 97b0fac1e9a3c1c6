#!/bin/sh
# Builds the generated pictures into a resource root: word pictures, mission,
# category and sibling-app icons, interface pieces, and a contact sheet of the
# word pictures beside the root. The packaged drawings are fetched once into a
# cache; the build is skipped while its inputs are unchanged.
#
# Usage: build.sh OUTDIR      (cache: $MOTMOT_ASSET_CACHE, default OUTDIR/../asset-cache)
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi

HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
OUT=$(cd "$1" && pwd)
CACHE=${MOTMOT_ASSET_CACHE:-$OUT/../asset-cache}
mkdir -p "$CACHE"
CACHE=$(cd "$CACHE" && pwd)
SHEET=$(dirname "$OUT")/contact-sheet.png
STAMP=$OUT/.pictures-stamp
PY=/usr/bin/python3

fail() {
    echo "build.sh: $*" >&2
    exit 1
}

cached_deb() {
    ls "$CACHE"/"$1"_*.deb 2>/dev/null | head -n 1
}

fetch_deb() {
    if [ -z "$(cached_deb "$1")" ]; then
        (cd "$CACHE" && apt-get -q download "$1") ||
            fail "could not download $1 (run 'apt-get update' first?)"
    fi
}

# unpack NAME ARCHIVE COMMAND...: runs COMMAND into $CACHE/unpacked/NAME unless ARCHIVE is already there.
unpack() {
    name=$1 archive=$2
    shift 2
    target=$CACHE/unpacked/$name
    if [ "$(cat "$target/.archive" 2>/dev/null)" != "$(basename "$archive")" ]; then
        rm -rf "$target"
        mkdir -p "$target"
        "$@" "$target"
        basename "$archive" >"$target/.archive"
    fi
}

inputs_hash() {
    {
        (cd "$HERE" && find . -type f ! -name '*.pyc' | LC_ALL=C sort | xargs sha256sum)
        for archive in "$(cached_deb gcompris-qt-data)" "$(cached_deb pysiogame)"; do
            echo "$(basename "$archive") $(wc -c <"$archive")"
        done
        rsvg-convert --version
        "$PY" -c 'import PIL, numpy; print(PIL.__version__, numpy.__version__)'
    } | sha256sum | cut -d' ' -f1
}

outputs_present() {
    tail -n +2 "$STAMP" | while read -r file; do
        [ -f "$OUT/$file" ] || return 1
    done
}

command -v rsvg-convert >/dev/null || fail "rsvg-convert is missing (apt-get install librsvg2-bin)"

fetch_deb gcompris-qt-data
fetch_deb pysiogame

HASH=$(inputs_hash)
if [ -f "$STAMP" ] && [ "$(head -n 1 "$STAMP")" = "$HASH" ] && [ -f "$SHEET" ] && outputs_present; then
    echo "pictures up to date in $OUT"
    exit 0
fi

unpack gcompris "$(cached_deb gcompris-qt-data)" dpkg-deb -x "$(cached_deb gcompris-qt-data)"
unpack pysiogame "$(cached_deb pysiogame)" dpkg-deb -x "$(cached_deb pysiogame)"

PYTHONDONTWRITEBYTECODE=1 "$PY" "$HERE/render.py" "$CACHE/unpacked" "$OUT"
PYTHONDONTWRITEBYTECODE=1 "$PY" "$HERE/contact_sheet.py" "$OUT" "$SHEET"

{
    echo "$HASH"
    (cd "$OUT" && find words/images words/category missions more ui -name '*.png' | LC_ALL=C sort)
} >"$STAMP.tmp"
mv "$STAMP.tmp" "$STAMP"
echo "pictures written to $OUT"
