#!/bin/sh
# Builds the downloadable categories into the package folder beside a resource
# root (OUTDIR/../packages): archives, icons and index.json. Skipped while the
# tables, the build scripts and the packaged drawings are unchanged.
#
# Usage: assets/packages/build.sh OUTDIR   (drawings: the cache of assets/pictures/build.sh)
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi

HERE=$(cd "$(dirname "$0")" && pwd)
ASSETS=$(dirname "$HERE")
OUT=$(cd "$1" && pwd)
CACHE=${MOTMOT_ASSET_CACHE:-$OUT/../asset-cache}
PACKAGES=$(dirname "$OUT")/packages
WORK=$(dirname "$OUT")/package-work
STAMP=$PACKAGES/.stamp
PY=/usr/bin/python3

if [ ! -d "$CACHE/unpacked/pysiogame" ]; then
    echo "packages: $CACHE/unpacked/pysiogame missing (run assets/pictures/build.sh first)" >&2
    exit 1
fi

inputs_hash() {
    {
        (cd "$ASSETS" && find packages pictures/cutout.py pictures/svg.py audio -type f ! -name '*.pyc' |
            LC_ALL=C sort | xargs sha256sum)
        cat "$CACHE/unpacked/pysiogame/.archive"
        espeak-ng --version
    } | sha256sum | cut -d' ' -f1
}

HASH=$(inputs_hash)
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$HASH" ] && [ -f "$PACKAGES/index.json" ]; then
    echo "packages up to date in $PACKAGES"
    exit 0
fi

mkdir -p "$PACKAGES" "$WORK"
PYTHONDONTWRITEBYTECODE=1 "$PY" "$HERE/build.py" "$CACHE/unpacked" "$PACKAGES" "$WORK"
echo "$HASH" >"$STAMP.tmp"
mv "$STAMP.tmp" "$STAMP"
