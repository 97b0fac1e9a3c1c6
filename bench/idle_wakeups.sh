#!/usr/bin/env bash
# Wake-ups of an idle game window: starts the game on its start screen (under
# Xvfb when there is no display), lets it settle, then counts over SECONDS_IDLE
# seconds how often each of its threads was switched in (voluntary and
# involuntary context switches, from /proc). The goal: 0 per second with nothing
# moving. Then, when the build has the benchmarks, bench/idle_screens walks the
# game into every screen, plays a sound on each and counts the same way once the
# sound device sleeps (see idle_screens.cpp).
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
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$build/app/motmot" --data-dir "$scratch/data" >"$scratch/log" 2>&1 &
game=$!
trap 'kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; rm -rf "$scratch"' EXIT
sleep "$settle"

# "TID NAME SWITCHES" for every thread of the game.
switches() {
  local task
  for task in /proc/"$game"/task/*; do
    [[ -r "$task/status" ]] || continue
    printf '%s %s %s\n' "${task##*/}" "$(tr ' ' '_' <"$task/comm")" \
      "$(awk '/ctxt_switches/ {n += $2} END {print n}' "$task/status")"
  done
}

before="$(switches)"
sleep "$seconds"
after="$(switches)"
kill -0 "$game" 2>/dev/null || { echo "idle_wakeups: the game ended early:" >&2; cat "$scratch/log" >&2; exit 1; }

echo "idle window on the start screen, $seconds s after $settle s to settle:"
join <(sort <<<"$before") <(sort <<<"$after") | awk -v s="$seconds" '
  { n = $5 - $3; total += n; printf "  thread %-16s %6d wake-ups (%.1f/s)\n", $2, n, n / s }
  END { printf "  all threads      %6d wake-ups (%.1f/s)   (goal: 0/s)\n", total, total / s }'

if [[ -x "$build/bench/idle_screens" ]]; then
  kill "$game" && wait "$game" 2>/dev/null || true
  echo
  SETTLE="$settle" "$build/bench/idle_screens" "$seconds"
fi
