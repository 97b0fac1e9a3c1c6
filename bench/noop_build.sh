#!/usr/bin/env bash
# Time of a build with nothing to do (the goal: at most 0.1 s), as the median of
# RUNS runs after one build that brings everything up to date.
#
# bench/noop_build.sh [BUILD_DIR]     (default: build-rel next to bench/; RUNS=15 runs)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-$here/../build-rel}" && pwd)"
runs="${RUNS:-15}"

cmake --build "$build" >/dev/null
times=()
for ((i = 0; i < runs; ++i)); do
  start=$(date +%s%N)
  out="$(cmake --build "$build")"
  end=$(date +%s%N)
  if [[ "$out" != *"no work to do"* ]]; then
    echo "noop_build: the build in $build was not idle:" >&2
    echo "$out" >&2
    exit 1
  fi
  times+=($(((end - start) / 1000)))
done
printf '%s\n' "${times[@]}" | sort -n |
  awk -v n="$runs" '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "no-op build (%d runs, median): %.3f s   (goal <= 0.1)\n", n, m / 1e6}'
