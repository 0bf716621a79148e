#!/usr/bin/env bash
# Runs one libFuzzer target of the fuzz preset for a bounded time, starting from a copy of its
# corpus, so that the inputs it finds stay out of the source tree. Fails on any finding; the input
# that broke an invariant is kept in build-fuzz/findings/, to be added to fuzz/corpus/ once fixed.
# A target with a dictionary (fuzz/make.dict for fuzz_make, fuzz/convert_non.dict and
# fuzz/convert_txt.dict) gets its tokens to splice in.
# A target whose seeds are puzzle files (*.anl) also starts from the real puzzles of
# ../shared/corpus when that folder is there; they are read, never copied into the source tree.
#
# Usage (after cmake --preset fuzz && cmake --build --preset fuzz):
#   bash fuzz/run.sh fuzz_show [SECONDS]     default 60 seconds
# The targets are listed in build-fuzz/fuzz_targets.txt.
# KV_FUZZ_BUILD names another build folder of fuzz targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=$1
seconds=${2:-60}
build=$root/${KV_FUZZ_BUILD:-build-fuzz}
program=$build/bin/$target
corpus=$root/fuzz/corpus/${target#fuzz_}
findings=$build/findings
log=$build/$target.log

work=$(mktemp -d "${TMPDIR:-/tmp}/kv_fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$corpus"/* "$work"/
mkdir -p "$findings"

options=()
dictionary=$root/fuzz/${target#fuzz_}.dict
if [ -f "$dictionary" ]; then options+=(-dict="$dictionary"); fi

inputs=("$work")
real_puzzles=$root/../shared/corpus
if compgen -G "$corpus/*.anl" >/dev/null && [ -d "$real_puzzles" ]; then inputs+=("$real_puzzles"); fi

# Under AddressSanitizer freed memory waits in a quarantine before it is used again, and small
# blocks take several times their size there, so a long run's memory grows by a few kilobytes an
# input without any leak (fuzz_solve past 350 MB has some 26 MB live). libFuzzer empties the
# quarantine and the allocator's caches once the memory passes half its limit: at 1 GB rather than
# its own 2 GB, long runs level off at about 512 MB, and an input that needs over 1 GB is a finding.
#
# An input that runs longer than the target's -timeout is a finding, so the timeout must hold for
# the slowest input on a loaded machine of two cores (where CI runs two targets at once, one a
# core). The targets over the solver bound each input's work (fuzz/fuzz_search.h), not its time: a
# random 40 x 44 puzzle of density 0.45, which runs to that bound, takes 11.2 s alone on one core
# in the fuzz build (fuzz_hint 10.9 s), and their slowest seeds 5.2 s. fuzz_convert_png reads a picture of up to 4,096 x 4,096 pixels several times over: a
# 1-bit one of that size fits in 6 KB and takes 5.6 s, one made of a few large blocks 11.7 s. 30 s
# holds those with room. Every other target reads at most the 10,000 bytes of its input as text
# or bits (a 4,096 x 4,096 bitmap is 2 MB), and its slowest seed takes under 0.1 s.
case $target in
  fuzz_solve | fuzz_hint | fuzz_convert_png) timeout=30 ;;
  *) timeout=10 ;;
esac
status=0
"$program" -max_total_time="$seconds" -timeout="$timeout" -max_len=10000 -rss_limit_mb=1024 \
  -print_final_stats=1 \
  -artifact_prefix="$findings/$target-" "${options[@]}" "${inputs[@]}" >"$log" 2>&1 || status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
added=$(sed -n 's/^stat::new_units_added: *//p' "$log")
if [ "$status" -ne 0 ]; then
  echo "$target: FINDING after ${runs:-?} runs (exit status $status); the log ends:"
  tail -n 40 "$log" | sed 's/^/    /'
  ls "$findings" | sed 's/^/    kept: /'
  exit 1
fi
echo "$target: ${runs} runs in ${seconds} s, ${added} new inputs, no finding"
