#!/usr/bin/env bash
# The page's benchmarks (page_bench.mjs): builds the bare SDL page beside the game
# in build-web/site/bench/, serves the site with nginx as ./motmot.sh web does, and
# runs the measurements. Run ./motmot.sh web (or its build) first.
#   bench/web/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
site=build-web/site
cache=${MOTMOT_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/motmot/web-deps}
complete=$(ls "$cache"/*/.complete 2>/dev/null | tail -1 || true)
deps=$(dirname "${complete:-.}")
[ -n "$complete" ] && [ -f "$site/motmot.wasm" ] || { echo "bench/web/run.sh: build the page first (./motmot.sh web)" >&2; exit 1; }
mkdir -p "$site/bench"
PATH=/usr/bin:$PATH NODE_PATH=/usr/share/nodejs emcc -O2 bench/web/bare_page.cpp -I"$deps/include/SDL2" \
  "$deps/lib/libSDL2.a" -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -o "$site/bench/bare.js"
cp bench/web/bare.html "$site/bench/bare.html"
gzip -9 -k -f "$site/bench/bare.wasm" "$site/bench/bare.js"
run=$(mktemp -d)
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
web/nginx.sh "$site" 127.0.0.1 "$port" "$run" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$run"' EXIT
sleep 0.5
[ -d tests/web/node_modules/playwright-core ] || (cd tests/web && npm ci --no-audit --no-fund --silent)
MOTMOT_WEB_URL="http://127.0.0.1:$port/" node bench/web/page_bench.mjs "${1:-7}"
