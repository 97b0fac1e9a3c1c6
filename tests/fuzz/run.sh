#!/usr/bin/env bash
# Runs one fuzz target from its seed corpus for a number of seconds; what it finds
# new goes to a scratch copy, never into the kept corpus. Fails when the target
# crashes (libFuzzer then leaves the input that crashed beside the scratch copy).
#   tests/fuzz/run.sh FUZZ_PROGRAM CORPUS_DIR SECONDS [SCRATCH_DIR]
set -euo pipefail
program=$1 corpus=$2 seconds=$3
scratch=${4:-$(mktemp -d)}
rm -rf "$scratch"
mkdir -p "$scratch/corpus" "$scratch/crashes"
cp -a "$corpus/." "$scratch/corpus/"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$scratch/crashes/" "$scratch/corpus"
