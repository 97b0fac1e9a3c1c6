#!/usr/bin/env bash
# Builds every generated asset into the resource folder given as the one argument.
set -euo pipefail
out=${1:?usage: build-all.sh RESOURCE_DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
# step N TEXT: one line saying which step runs (each skips what is up to date).
step() { echo "assets [$1/5]: $2"; }
step 1 "word pictures and interface pieces"
bash "$here/pictures/build.sh" "$out"
step 2 "picture-scene backgrounds"
bash "$here/picture-scenes/build.sh" "$out"
step 3 "system sounds and word recordings in twelve languages (about half a minute the first time)"
bash "$here/audio/build.sh" "$out"
step 4 "font list"
bash "$here/fonts/resolve.sh" "$out"
step 5 "downloadable categories"
bash "$here/packages/build.sh" "$out"
