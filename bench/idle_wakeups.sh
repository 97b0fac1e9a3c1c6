#!/usr/bin/env bash
# Wake-ups of an idle game window: starts the game (under Xvfb when there is no
# display), lets it settle, then counts over SECONDS_IDLE seconds how often each of
# its threads was switched in (voluntary and involuntary context switches, from
# /proc). Three windows, one after the other in the same run:
#   start     the start screen, no sound played: the floor
#   learn     the first flash card, whose word is heard on arrival; counted once the
#             recording and the device's tail are over (goal: the floor, 0/s)
#   spelling  the spelling game's countdown, which changes once a second (goal: at
#             most 1/s above the floor)
#
# bench/idle_wakeups.sh [BUILD_DIR]     (default: build-rel next to bench/; SETTLE=3, SECONDS_IDLE=10)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-$here/../build-rel}" && pwd)"
settle="${SETTLE:-3}"
seconds="${SECONDS_IDLE:-10}"

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
fi

scratch="$(mktemp -d)"
game=""
trap '[[ -n "$game" ]] && kill "$game" 2>/dev/null; wait 2>/dev/null; rm -rf "$scratch"' EXIT
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# "TID NAME SWITCHES" for every thread of the game.
switches() {
  local task
  for task in /proc/"$game"/task/*; do
    [[ -r "$task/status" ]] || continue
    printf '%s %s %s\n' "${task##*/}" "$(tr ' ' '_' <"$task/comm")" \
      "$(awk '/ctxt_switches/ {n += $2} END {print n}' "$task/status")"
  done
}

# Runs the game with ARGS, prints each thread's wake-ups over the idle window and
# leaves the total a second in $rate.
count() {
  local label=$1 before after
  shift
  "$build/app/motmot" --data-dir "$scratch/data-$label" --seed 1 "$@" >"$scratch/log-$label" 2>&1 &
  game=$!
  sleep "$settle"
  before="$(switches)"
  sleep "$seconds"
  after="$(switches)"
  kill -0 "$game" 2>/dev/null || { echo "idle_wakeups: the game ($label) ended early:" >&2; cat "$scratch/log-$label" >&2; exit 1; }
  kill "$game"
  wait "$game" 2>/dev/null || true
  game=""
  echo "$label, $seconds s after $settle s to settle:"
  join <(sort <<<"$before") <(sort <<<"$after") | awk -v s="$seconds" '
    { n = $5 - $3; printf "  thread %-16s %6d wake-ups (%.1f/s)\n", $2, n, n / s }'
  rate="$(join <(sort <<<"$before") <(sort <<<"$after") | awk -v s="$seconds" '{ t += $5 - $3 } END { printf "%.1f", t / s }')"
  echo "  all threads      $rate/s"
}

count start
floor=$rate
count learn --scene learn
learn=$rate
count spelling --scene gameType
spelling=$rate

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v f="$floor" -v l="$learn" -v s="$spelling" 'BEGIN {
  printf "start screen (floor)       %5.1f/s   (goal: 0/s)\n", f
  printf "learn, after its sound     %5.1f/s   %+.1f/s against the floor (goal: 0/s, the floor)\n", l, l - f
  printf "spelling countdown         %5.1f/s   %+.1f/s against the floor (goal: at most 1/s)\n", s, s - f
}'
