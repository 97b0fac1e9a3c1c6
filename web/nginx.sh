#!/usr/bin/env bash
# Serves a site folder with nginx in the foreground, with the repository's
# configuration (platform/web/nginx.conf) written into RUN_DIR.
#   web/nginx.sh SITE_DIR ADDRESS PORT RUN_DIR
set -euo pipefail
site=$(realpath "${1:?usage: web/nginx.sh SITE_DIR ADDRESS PORT RUN_DIR}")
address=${2:?address} port=${3:?port} run=$(realpath -m "${4:?run folder}")
mkdir -p "$run"
sed -e "s|@RUN@|$run|g" -e "s|@ROOT@|$site|g" -e "s|@ADDRESS@|$address|g" -e "s|@PORT@|$port|g" \
  "$(dirname "$0")/../platform/web/nginx.conf" > "$run/nginx.conf"
exec nginx -p "$run" -c "$run/nginx.conf" -e "$run/error.log"
