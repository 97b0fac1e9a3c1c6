#!/usr/bin/env bash
# The game started in a window (SDL's dummy driver), where the progress store and
# the first scene load while the window opens: a first start reaches the start
# screen and leaves a store behind; a second start reads it; a first scene that
# does not exist, and a video system that cannot start, each end with their own
# status and a sentence saying why, as does a start with no display to reach.
set -uo pipefail
motmot=$1
out=$2/window_start
rm -rf "$out" && mkdir -p "$out"
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

for start in first second; do
  "$motmot" --exit-after-first-frame --data-dir "$out/data" 2> "$out/$start.txt"
  status=$?
  [[ $status == 0 ]] || fail "the $start start exited $status: $(cat "$out/$start.txt")"
  [[ -s "$out/data/prefs.sqlite" ]] || fail "no progress store after the $start start"
done

"$motmot" --exit-after-first-frame --data-dir "$out/data" --scene nosuch 2> "$out/noscene.txt"
status=$?
[[ $status == 2 ]] || fail "a missing first scene exited $status, not 2"
grep -q 'scene "nosuch" does not exist' "$out/noscene.txt" || fail "a missing first scene was not named: $(cat "$out/noscene.txt")"

SDL_VIDEODRIVER=nosuchdriver "$motmot" --exit-after-first-frame --data-dir "$out/data" 2> "$out/novideo.txt"
status=$?
[[ $status == 1 ]] || fail "a video system that cannot start exited $status, not 1"
grep -q 'cannot start the video system' "$out/novideo.txt" || fail "no reason given without video: $(cat "$out/novideo.txt")"

# No display to reach (over ssh, say) and no driver asked for: SDL would fall back
# to drawing offscreen, for nobody to see, for ever.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$motmot" --data-dir "$out/data" 2> "$out/nodisplay.txt"
status=$?
[[ $status == 1 ]] || fail "a start with no display exited $status, not 1"
grep -q 'no display found' "$out/nodisplay.txt" || fail "no display was not said: $(cat "$out/nodisplay.txt")"

if ((failed)); then exit 1; fi
echo "window_start: 5 passed, 0 failed"
