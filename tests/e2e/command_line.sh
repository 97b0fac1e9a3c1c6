#!/usr/bin/env bash
# The program's command-line conventions: --version and --help answer on standard
# output with status 0 and nothing on standard error; a bad option is one line on
# standard error with status 2 and nothing on standard output.
set -uo pipefail
motmot=$1
out=$2/command_line
rm -rf "$out" && mkdir -p "$out"
failed=0 passed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }

# run NAME ARGS...: the status, standard output and standard error of one run.
run() {
  local name=$1
  shift
  "$motmot" "$@" > "$out/$name.out" 2> "$out/$name.err"
  echo $?
}

status=$(run version --version)
if [[ $status == 0 && ! -s $out/version.err ]] && grep -qxE 'motmot [0-9]+\.[0-9]+\.[0-9]+' "$out/version.out"; then pass
else fail "--version: status $status, out \"$(cat "$out/version.out")\", err \"$(cat "$out/version.err")\""; fi

status=$(run help --help)
if [[ $status == 0 && ! -s $out/help.err ]] && head -n 1 "$out/help.out" | grep -qx 'motmot \[options\]' &&
  grep -q -- '--data-dir DIR' "$out/help.out"; then pass
else fail "--help: status $status, err \"$(cat "$out/help.err")\", out starts \"$(head -n 2 "$out/help.out")\""; fi

status=$(run bad --frobnicate)
if [[ $status == 2 && ! -s $out/bad.out && $(wc -l < "$out/bad.err") == 1 ]] && grep -q -- '--frobnicate' "$out/bad.err"; then pass
else fail "a bad option: status $status, out \"$(cat "$out/bad.out")\", err \"$(cat "$out/bad.err")\""; fi

echo "command_line: $passed passed, $failed failed"
((failed == 0))
