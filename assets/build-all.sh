#!/usr/bin/env bash
# Builds every generated asset into the resource folder given as the one argument.
set -euo pipefail
out=${1:?usage: build-all.sh RESOURCE_DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
bash "$here/pictures/build.sh" "$out"
bash "$here/picture-scenes/build.sh" "$out"
bash "$here/audio/build.sh" "$out"
bash "$here/fonts/resolve.sh" "$out"
bash "$here/packages/build.sh" "$out"
