#!/usr/bin/env bash
# kv_hint's part of the benchmark, beside kv_solve: bench/run.sh runs it last, and it runs alone
# as well. It makes its own inputs in a temporary folder and prints figures; it gates nothing.
#
#   kv_hint against kv_solve on the same file (kv_solve writing its file of solutions, as a user
#   runs it), on every puzzle of ../shared/corpus: wall time, the middle ratio of three rounds of
#   hyperfine runs (goal: at most 3 x);
#   on random 40 x 44 puzzles (tests/support/random_puzzle.h) at densities 0.3, 0.5 and 0.7, and
#   on one whose one solution needs a look-ahead: kv_hint's and kv_solve's wall time, and the
#   stages of kv_hint's work timed alone by kv_bench_hint: the search for a solution (with line
#   logic and the look-ahead), the open cells, and the changes (goal: the open cells and the
#   changes each under a second); kv_hint's peak memory on every input (goal: bounded, as
#   kv_solve's).
#   with HINT_BENCH_WIDE=1 as well: the open cells of random 40 x 44 puzzles at densities 0.25 to
#   0.5, seeds 1 to 6, each run once by kv_bench_hint --open-cells and given at most
#   HINT_BENCH_LIMIT seconds (60 unless told); near 0.4 a puzzle can take minutes.
#   with HINT_BENCH_SLOW=1 as well: kv_hint against kv_solve on the random puzzles that take
#   kv_solve 0.05 s or more, sizes 15 x 15 to 40 x 44 at densities 0.35 to 0.5, seeds 1 to 4
#   (goal: at most 5 x on each): kv_solve's wall time is the best of three runs, kv_hint's one run
#   within HINT_BENCH_LIMIT seconds; a puzzle kv_solve takes over 10 s on is left out, and named.
#   Near 0.4 the larger ones take kv_hint minutes: the whole set, an hour or more.
#
# Needs a normal build, hyperfine and GNU time (Debian's packages hyperfine and time).
# Usage: bash bench/hint.sh [BIN_DIR [CORPUS_DIR]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
bin=${1:-$root/build/bin}
corpus=${2:-$root/../shared/corpus}
need_programs "$bin" kv_hint kv_solve kv_bench_puzzles kv_bench_hint
bin=$(cd "$bin" && pwd)
enter_work_folder kv_bench_hint

peak_kib() {
  local best='' kib
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o peak.txt "$@" >/dev/null || true
    kib=$(tail -n 1 peak.txt)
    if [ -z "$best" ] || [ "$kib" -lt "$best" ]; then best=$kib; fi
  done
  echo "$best"
}
# Times COMMAND_A and COMMAND_B side by side in three rounds; prints the middle of the rounds'
# ratios of A to B, then A's and B's middle medians, in seconds.
three_rounds() {
  local round ratios=() a=() b=()
  for round in 1 2 3; do
    hyperfine --style none -N -i "${runs[@]}" --prepare 'rm -f solved.anl' \
      --export-csv "round$round.csv" "$1" "$2" >/dev/null 2>hyperfine.log || {
      cat hyperfine.log
      exit 1
    }
    a+=("$(median "round$round.csv" 1)")
    b+=("$(median "round$round.csv" 2)")
    ratios+=("$(ratio "${a[-1]}" "${b[-1]}")")
  done
  printf '%s %s %s\n' "$(printf '%s\n' "${ratios[@]}" | sort -g | sed -n 2p)" \
    "$(printf '%s\n' "${a[@]}" | sort -g | sed -n 2p)" "$(printf '%s\n' "${b[@]}" | sort -g | sed -n 2p)"
}

echo "kv_hint against kv_solve on the same file (goal: at most 3 x), and kv_hint's peak memory"
printf '  %-24s %-6s %10s %10s %6s %9s\n' puzzle size kv_hint kv_solve ratio 'peak KiB'
worst_ratio=0
worst_kib=0
if [ -d "$corpus" ]; then
  runs=(--warmup 5 --runs 30)
  for puzzle in "$corpus"/*.anl; do
    read -r r hint_time solve_time < <(three_rounds "$bin/kv_hint $puzzle" "$bin/kv_solve $puzzle solved.anl")
    kib=$(peak_kib "$bin/kv_hint" "$puzzle")
    worst_ratio=$(larger "$worst_ratio" "$r")
    [ "$kib" -gt "$worst_kib" ] && worst_kib=$kib
    size=$(od -An -tu1 -N2 "$puzzle" | awk '{ print $1 "x" $2 }')
    printf '  %-24s %-6s %10s %10s %6s %9s\n' "$(basename "$puzzle" .anl)" "$size" \
      "$(ms "$hint_time")" "$(ms "$solve_time")" "$r" "$kib"
  done
  echo "  corpus: largest ratio $worst_ratio, largest peak memory $worst_kib KiB"
else
  echo "  (no corpus at $corpus: its puzzles are left out)"
fi
echo

inputs=()
for per_mille in 300 500; do
  for seed in 1 2 3; do
    "$bin/kv_bench_puzzles" random "$seed" 40 44 "$per_mille" "random-0.$per_mille-$seed.anl"
    inputs+=("random-0.$per_mille-$seed.anl")
  done
done
"$bin/kv_bench_puzzles" random 1 40 44 700 random-0.700-1.anl
"$bin/kv_bench_puzzles" random 24 40 44 560 look-ahead-0.560-24.anl
inputs+=(random-0.700-1.anl look-ahead-0.560-24.anl)

echo "Random 40 x 44 puzzles: wall times of the programs (medians of 5 runs), and kv_hint's stages"
echo "timed alone (best of 3; goal: open cells and changes each under a second)"
runs=(--warmup 1 --runs 5)
printf '  %-24s %10s %10s %9s\n' puzzle kv_hint kv_solve 'peak KiB'
for input in "${inputs[@]}"; do
  read -r _ hint_time solve_time < <(three_rounds "$bin/kv_hint $input" "$bin/kv_solve $input solved.anl")
  kib=$(peak_kib "$bin/kv_hint" "$input")
  printf '  %-24s %10s %10s %9s\n' "${input%.anl}" "$(ms "$hint_time")" "$(ms "$solve_time")" "$kib"
done
"$bin/kv_bench_hint" "${inputs[@]}" | sed 's/^/  /'

if [ "${HINT_BENCH_WIDE:-0}" = 1 ]; then
  limit=${HINT_BENCH_LIMIT:-60}
  echo
  echo "Open cells of random 40 x 44 puzzles, densities 0.25 to 0.5, seeds 1 to 6 (one run each,"
  echo "at most $limit s; goal: under a second)"
  printf '  %s\n' "$("$bin/kv_bench_hint" --open-cells | head -n 1)"
  for per_mille in 250 300 350 400 450 500; do
    for seed in 1 2 3 4 5 6; do
      input=wide-0.$per_mille-$seed.anl
      "$bin/kv_bench_puzzles" random "$seed" 40 44 "$per_mille" "$input"
      if timeout "$limit" "$bin/kv_bench_hint" --open-cells "$input" >wide.txt; then
        tail -n 1 wide.txt | sed 's/^/  /'
      else
        printf '  %-28s over %s s\n' "$input" "$limit"
      fi
    done
  done
fi

# seconds COMMAND...: the wall time of one run of COMMAND in seconds, then its exit status (124
# when timeout stopped it); its output thrown away.
seconds() {
  local start end status=0
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || status=$?
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v status="$status" 'BEGIN { printf "%.3f %s\n", ns / 1e9, status }'
}

if [ "${HINT_BENCH_SLOW:-0}" = 1 ]; then
  limit=${HINT_BENCH_LIMIT:-60}
  echo
  echo "kv_hint against kv_solve on random puzzles that take kv_solve 0.05 s or more, sizes 15 x 15"
  echo "to 40 x 44, densities 0.35 to 0.5, seeds 1 to 4 (kv_solve best of 3, kv_hint one run within"
  echo "$limit s; goal: at most 5 x on each)"
  printf '  %-22s %10s %10s %8s\n' puzzle kv_solve kv_hint ratio
  ratios=()
  over=0
  for size in 15x15 20x20 25x25 30x30 17x43 28x43 40x33 37x43 40x44; do
    for per_mille in 350 400 450 500; do
      for seed in 1 2 3 4; do
        input=slow-$size-0.$per_mille-$seed.anl
        "$bin/kv_bench_puzzles" random "$seed" "${size%x*}" "${size#*x}" "$per_mille" "$input"
        read -r solve_time status < <(seconds timeout 10 "$bin/kv_solve" "$input" solved.anl)
        if [ "$status" = 124 ]; then
          printf '  %-22s %10s\n' "${input%.anl}" 'over 10 s'
          continue
        fi
        awk -v t="$solve_time" 'BEGIN { exit !(t >= 0.05) }' || continue
        for _ in 1 2; do
          read -r again _ < <(seconds "$bin/kv_solve" "$input" solved.anl)
          solve_time=$(awk -v a="$solve_time" -v b="$again" 'BEGIN { print (b < a ? b : a) }')
        done
        read -r hint_time status < <(seconds timeout "$limit" "$bin/kv_hint" "$input")
        if [ "$status" = 124 ]; then
          over=$((over + 1))
          printf '  %-22s %9.3fs %10s %8s\n' "${input%.anl}" "$solve_time" "over $limit s" \
            "> $(ratio "$limit" "$solve_time")"
          continue
        fi
        ratios+=("$(ratio "$hint_time" "$solve_time")")
        printf '  %-22s %9.3fs %9.3fs %8s\n' "${input%.anl}" "$solve_time" "$hint_time" "${ratios[-1]}"
      done
    done
  done
  printf '%s\n' "${ratios[@]}" | sort -g | awk -v over="$over" '
    { r[NR] = $1; if ($1 <= 5) within++ }
    END {
      printf "  %d puzzles within the limit, %d over it; of those within: median %s x, 90th percentile %s x, %d at most 5 x\n",
        NR, over, r[int((NR + 1) / 2)], r[int(NR * 0.9 + 0.999)], within
    }'
fi
