#!/usr/bin/env bash
# Runs every fuzz target from its seed corpus and reports executions per second:
# builds the fuzz preset (clang, libFuzzer, both sanitizers) first.
#   bench/fuzz.sh [RUNS]   executions per target (default 2,000,000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2000000}
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" >/dev/null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
printf '%-14s %12s %10s %8s %s\n' target executions exec/s seconds result
status=0
for program in build-fuzz/tests/fuzz/fuzz_*; do
  name=${program##*/fuzz_}
  scratch=$(mktemp -d)
  mkdir -p "$scratch/corpus" "$scratch/crashes"
  cp -a "tests/fuzz/corpus/$name/." "$scratch/corpus/"
  start=$(date +%s.%N)
  if "$program" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$scratch/crashes/" "$scratch/corpus" >"$scratch/log" 2>&1; then
    result=ok
  else
    result="crash: see $scratch"
    status=1
  fi
  end=$(date +%s.%N)
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/log" | tail -1)
  awk -v n="$name" -v e="${executed:-0}" -v s="$start" -v t="$end" -v r="$result" \
    'BEGIN { printf "%-14s %12d %10.0f %8.1f %s\n", n, e, e / (t - s), t - s, r }'
  [ "$result" = ok ] && rm -rf "$scratch"
done
exit $status
