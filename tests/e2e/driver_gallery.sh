#!/usr/bin/env bash
# The script driver on the gallery scene: a click changes a label, dump prints JSON
# lines, a failing expectation ends the run with status 1 and one error line, and
# bad options or an unreadable script end it with status 2.
set -euo pipefail
motmot=$1
out=$2/driver_gallery
rm -rf "$out" && mkdir -p "$out"
run() { "$motmot" --headless --scene gallery --data-dir "$out/data" --seed 7 "$@"; }
fail() { echo "FAIL: $*"; exit 1; }

printf 'expect-text txtCounter Clicks: 0\nclick btnIncrement\nclick btnIncrement\ntext txtCounter\necho end\n' > "$out/click.txt"
[ "$(run --script "$out/click.txt")" = "$(printf 'Clicks: 2\nend')" ] || fail "click did not change the label"

printf 'dump\n' | run --script - > "$out/dump.jsonl"
/usr/bin/python3 - "$out/dump.jsonl" <<'PY' || fail "dump is not JSON lines with the documented keys"
import json, sys
keys = {"path", "name", "tag", "active", "visible", "text", "pos", "size", "interactable", "sprite", "alpha", "color", "actions"}
rows = [json.loads(line) for line in open(sys.argv[1])]
assert len(rows) > 10, len(rows)
assert all(set(r) == keys for r in rows)
button = next(r for r in rows if r["name"] == "btnIncrement")
assert button["actions"] == ["GalleryManager.Increment()"], button
row = next(r for r in rows if r["path"] == "panelScroll/panelList/row1")
assert row["actions"] == ['GalleryManager.Say("row 1")'], row
PY

set +e
printf 'expect-text txtCounter Clicks: 9\necho never\n' | run --script - > "$out/fail.txt" 2>&1
status=$?
set -e
[ $status -eq 1 ] || fail "a failing expect-text exited $status, not 1"
[ "$(wc -l < "$out/fail.txt")" -eq 1 ] || fail "a failing expect-text printed more than one line: $(cat "$out/fail.txt")"
grep -q '^error: line 1: "panelButtons/txtCounter" shows "Clicks: 0", expected "Clicks: 9"$' "$out/fail.txt" || fail "unexpected message: $(cat "$out/fail.txt")"

set +e
printf 'click btnDisabled\n' | run --script - > "$out/disabled.txt" 2>&1; s1=$?
run --script "$out/missing-script.txt" 2> "$out/missing.txt"; s2=$?
"$motmot" --window 12 2> "$out/badopt.txt"; s3=$?
set -e
[ $s1 -eq 1 ] && grep -q "not interactable" "$out/disabled.txt" || fail "clicking a disabled button: $s1 $(cat "$out/disabled.txt")"
[ $s2 -eq 2 ] || fail "an unreadable script exited $s2, not 2"
[ $s3 -eq 2 ] || fail "a bad option exited $s3, not 2"
echo "driver_gallery: 5 passed, 0 failed"
