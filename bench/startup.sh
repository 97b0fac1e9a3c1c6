#!/usr/bin/env bash
# Start-up time of the game against two plain programs, interleaved in one run so a
# noisy machine slows all of them alike:
#   motmot                 `motmot --exit-after-first-frame` on a fresh data dir
#                          (boot scene, then the first frame of the start screen)
#   bare_sdl_frame         a window and one cleared frame: the floor
#   first_frame_reference  a SQLite store, the word list, 30 labels, 40 pictures, one frame
#   start_screen_reference the start screen's own content drawn by a plain SDL program,
#                          its pictures at their drawn size (exported once before the runs)
#   motmot-XX              with LANGUAGES="de jp": the game with its interface in each
#                          language, and motmot-en in English, each from a store that
#                          holds the choice (copied before the clock starts)
# under SDL's dummy video driver and, when xvfb-run exists, under X11 in Xvfb.
# Each run is timed twice: from launch to its first frame on screen (a preloaded
# library notes the first SDL_RenderPresent) and as a whole process, exit included.
# Prints the medians of each and the ratios against the goals: motmot at most 0.8 x
# first_frame_reference and 1.3 x start_screen_reference (dummy driver), and at
# most 1.1 x bare_sdl_frame under Xvfb; with LANGUAGES, each motmot-XX at most 1.05 x
# motmot-en.
#
# bench/startup.sh [BUILD_DIR]     (default: build-rel next to bench/; RUNS=15 runs;
#                                   LANGUAGES="de jp" adds the interface languages)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-$here/../build-rel}" && pwd)"
runs="${RUNS:-15}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

programs=(motmot bare_sdl_frame first_frame_reference start_screen_reference)
read -r -a languages <<<"${LANGUAGES:-}"
if ((${#languages[@]})); then
  programs+=(motmot-en)
  for code in "${languages[@]}"; do programs+=("motmot-$code"); done
fi
export_dir="${STARTUP_EXPORT:-}"

command_of() {
  local data="$scratch/data-$RANDOM$RANDOM"
  case "$1" in
    motmot) echo "$build/app/motmot --exit-after-first-frame --data-dir $data" ;;
    motmot-*)
      cp -r "$scratch/store-${1#motmot-}" "$data"
      echo "$build/app/motmot --exit-after-first-frame --data-dir $data" ;;
    bare_sdl_frame) echo "$build/bench/bare_sdl_frame" ;;
    first_frame_reference) echo "$build/bench/first_frame_reference $data" ;;
    start_screen_reference) echo "$build/bench/start_screen_reference $export_dir" ;;
  esac
}

# Microseconds from launch to the first frame and to the end of one run of the
# program, on one line (fails loudly when the program does).
time_once() {
  local cmd start end presented
  cmd="$(command_of "$1")"
  rm -f "$scratch/presented"
  start=$(date +%s%N)
  if ! LD_PRELOAD="$build/bench/libfirst_present.so" FIRST_PRESENT_FILE="$scratch/presented" \
      $cmd >/dev/null 2>"$scratch/stderr"; then
    echo "startup: $1 failed:" >&2
    cat "$scratch/stderr" >&2
    exit 1
  fi
  end=$(date +%s%N)
  if ! presented=$(cat "$scratch/presented" 2>/dev/null); then
    echo "startup: $1 presented no frame" >&2
    exit 1
  fi
  echo $(((presented - start) / 1000)) $(((end - start) / 1000))
}

# The median of column $2 of file $1, in milliseconds.
median_ms() {
  awk -v c="$2" '{print $c}' "$1" | sort -n | awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# Runs every program `runs` times, in turn, then prints the medians and ratios.
measure() {
  local label="$1" p
  for p in "${programs[@]}"; do : >"$scratch/$label-$p"; done
  for p in "${programs[@]}"; do time_once "$p" >/dev/null; done  # warm the file cache
  for ((i = 0; i < runs; ++i)); do
    for p in "${programs[@]}"; do time_once "$p" >>"$scratch/$label-$p"; done
  done
  echo "$label ($runs runs each, medians):"
  printf '  %-24s %14s %14s\n' "" "to first frame" "whole process"
  for p in "${programs[@]}"; do
    printf '  %-24s %11s ms %11s ms\n' "$p" "$(median_ms "$scratch/$label-$p" 1)" "$(median_ms "$scratch/$label-$p" 2)"
  done
  local column name reference
  for column in 1 2; do
    name=$([[ $column == 1 ]] && echo "to first frame" || echo "whole process")
    for reference in "first_frame_reference 0.8 with the dummy driver" "start_screen_reference 1.3 with the dummy driver" \
      "bare_sdl_frame 1.1 under Xvfb"; do
      read -r p _ <<<"$reference"
      printf '  %-15s motmot / %-22s = %s   (goal <= %s)\n' "$name" "$p" \
        "$(ratio "$(median_ms "$scratch/$label-motmot" $column)" "$(median_ms "$scratch/$label-$p" $column)")" \
        "${reference#* }"
    done
    for code in "${languages[@]}"; do
      printf '  %-15s motmot-%s / motmot-en = %s   (goal <= 1.05)\n' "$name" "$code" \
        "$(ratio "$(median_ms "$scratch/$label-motmot-$code" $column)" "$(median_ms "$scratch/$label-motmot-en" $column)")"
    done
  done
}

# A store holding each interface language to start from (English as "en").
if ((${#languages[@]})); then
  for code in en "${languages[@]}"; do
    echo "pref-string interfaceLanguage $code" |
      SDL_VIDEODRIVER=dummy "$build/app/motmot" --headless --data-dir "$scratch/store-$code" --scene start --script - >/dev/null
  done
fi

export SDL_AUDIODRIVER=dummy
if [[ -z "$export_dir" ]]; then
  export_dir="$scratch/start-screen"
  SDL_VIDEODRIVER=dummy "$build/bench/start_screen_export" "$export_dir" >/dev/null
  export STARTUP_EXPORT="$export_dir"
fi
if [[ "${MOTMOT_STARTUP_X11:-}" == 1 ]]; then
  unset SDL_VIDEODRIVER
  measure "x11 (Xvfb)"
  exit 0
fi
(export SDL_VIDEODRIVER=dummy && measure "dummy video driver")
if command -v xvfb-run >/dev/null; then
  MOTMOT_STARTUP_X11=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
else
  echo "x11: xvfb-run not found, skipped"
fi
