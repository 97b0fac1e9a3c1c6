#!/usr/bin/env bash
# Sharing from the start screen: the game confirms it with a message that goes away by itself.
set -euo pipefail
motmot=$1
out=$2/share_toast
rm -rf "$out" && mkdir -p "$out"
printf 'click btnShare\nexpect-active toastMessage true\nwait 3.5\nexpect-scene start\ndump\n' |
  "$motmot" --headless --script - --data-dir "$out/data" > "$out/dump.jsonl"
if grep -q '"name":"toastMessage"' "$out/dump.jsonl"; then
  echo "FAIL: the share message is still there after 3.5 s"
  exit 1
fi
echo "share_toast: 1 passed, 0 failed"
