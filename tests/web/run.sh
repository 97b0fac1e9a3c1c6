#!/usr/bin/env bash
# The browser tests: serves SITE_DIR with the repository's nginx configuration on a
# free port of 127.0.0.1, runs the Playwright tests against it (node's test runner)
# and stops the server. MOTMOT_NATIVE names the native game for the screenshot test.
#   tests/web/run.sh SITE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=$(realpath "${1:?usage: tests/web/run.sh SITE_DIR}")
run=$(mktemp -d)
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$here/../../web/nginx.sh" "$site" 127.0.0.1 "$port" "$run" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$run"' EXIT
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
[ -d "$here/node_modules/playwright-core" ] || (cd "$here" && npm ci --no-audit --no-fund --silent)
cd "$here"
MOTMOT_WEB_URL="http://127.0.0.1:$port/" node --test --test-concurrency=1 page.test.mjs
