#!/usr/bin/env bash
# The benchmark: kv_show, kv_make and kv_widen measured side by side, in one run, with plain tools
# that move the same bytes. It makes its own inputs in a temporary folder and prints ratios; it is
# no test and gates nothing.
#
#   kv_show on a 40 x 44 puzzle with 20 clue numbers in every row, 22 in every column and 10,000
#   cell grids (2.2 MB in, 36 MB of listing out), standard output to a file, against cat writing
#   the same listing into a file: wall time and peak memory; and kv_show's peak memory with 10,
#   1,000 and 10,000 grids (it should not grow with them: its tables and buffers are fixed).
#   kv_widen on a record file of 255 records against cp of a file of the widened size.
#   Each program on its smallest input against a C program that only starts and exits; kv_make
#   and kv_widen write their output once into /dev/null (start-up and the work alone) and once
#   into a new file (which adds what the file system takes to create it).
#
#   kv_solve against CaDiCaL on a direct SAT encoding of the same puzzle, written by the bench's
#   own tool (kv_bench_puzzles cnf), solved twice for uniqueness (the second time with a clause
#   that excludes the first solution), the two solves timed together: on every puzzle of
#   ../shared/corpus (there also against kv_show printing the same file), on random 40 x 44 puzzles
#   at densities 0.3, 0.5 and 0.7, and on hard cases (random 40 x 44 puzzles that line logic
#   leaves open, the ones that took kv_solve the most work of those tried), and on structured
#   40 x 44 families (kv_bench_puzzles family: periodic diagonal stripes, checkerboards, crossing
#   diagonals, and puzzles made unsolvable by two clue numbers of a row swapped); kv_solve's peak
#   memory on each; and whether CaDiCaL's verdicts (none / one / more) agree with kv_solve's.
#   Beside CaDiCaL, the peer solver pbnsolve with its uniqueness check (-b -u) on the same clues,
#   when its public source is in ../shared/peers/pbnsolve beside the clone: the bench builds it
#   in its temporary folder (it needs libxml2-dev) and runs it as a program, nothing more.
#
#   Then bench/portfolio.sh, the sets for a search on several cores (the tournament set of 1,000
#   25 x 25 puzzles, the random 40 x 44 sets at 0.40 and 0.45, the corpus against kv_show), with
#   kv_solve held to 1, 2 and 4 cores; and last bench/hint.sh, kv_hint beside kv_solve. Each also
#   runs alone.
#
# Needs a normal build (cmake --preset default && cmake --build --preset default), hyperfine,
# GNU time as /usr/bin/time, a C compiler as cc and CaDiCaL: Debian's packages hyperfine, time,
# gcc and cadical. Run as root, it installs those that are missing with apt-get; otherwise it
# names them. Each comparison runs in five rounds; a wall time is the middle one of
# the rounds' medians, and a ratio the middle one of the rounds' ratios, each taken within one
# round. The machine should be otherwise idle. Every
# output file is removed before each run, so that no run pays for truncating the last one's.
#
# Usage: bash bench/run.sh [BIN_DIR [CORPUS_DIR [PEERS_DIR]]]
#   BIN_DIR: where the programs are, default build/bin; CORPUS_DIR: the real puzzles, default
#   ../shared/corpus beside the clone (left out when it is not there); PEERS_DIR: the peers'
#   sources, default ../shared/peers (pbnsolve is left out when it is not there)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
bench_folders "$@"

install_missing hyperfine time gcc cadical
need_programs "$bin" kv_show kv_make kv_widen kv_solve kv_bench_puzzles
bin=$(cd "$bin" && pwd)

enter_work_folder kv_bench

# ---- Inputs ----

# The clue lists of a 40 x 44 puzzle: 20 clue numbers in every row and 22 in every column.
clue_lists() {
  printf '\x28\x2c'
  for ((r = 0; r < 44; r++)); do
    printf '\x14'
    head -c 20 /dev/urandom
  done
  for ((c = 0; c < 40; c++)); do
    printf '\x16'
    head -c 22 /dev/urandom
  done
}
grid_bytes=$((44 * 5))
clue_lists >clues.anl
{
  cat clues.anl
  head -c $((10000 * grid_bytes)) /dev/urandom
} >large.anl
head -c $(($(wc -c <clues.anl) + 10 * grid_bytes)) large.anl >ten_grids.anl
head -c $(($(wc -c <clues.anl) + 1000 * grid_bytes)) large.anl >thousand_grids.anl
"$bin/kv_show" large.anl >large.tx1

# A record file of 255 records of 162 bytes, and a file of the size of its widened copy: 140
# records of 222 bytes behind the count byte.
{
  printf '\xff'
  head -c $((255 * 162)) /dev/urandom
} >records.dat
head -c $((1 + 140 * 222)) /dev/urandom >widened_size.dat

# The smallest inputs: a puzzle of 0 x 0, an empty listing, a record file of one record.
printf '\x00\x00' >smallest.anl
: >smallest.tx1
{
  printf '\x01'
  head -c 162 /dev/urandom
} >smallest.dat
printf 'int main(void) { return 0; }\n' >trivial.c
cc -O2 -o trivial trivial.c
# The inputs written out to the disk now, so that no run shares the machine with their write-back.
sync

# ---- Helpers ----

# The smallest peak resident memory, in KiB, of five runs of COMMAND (standard output to OUT):
# from run to run it varies by some 100 KiB.
peak_kib() {
  local out=$1 best='' kib
  shift
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f %M -o peak.txt "$@" >"$out"
    kib=$(tail -n 1 peak.txt)
    if [ -z "$best" ] || [ "$kib" -lt "$best" ]; then best=$kib; fi
  done
  echo "$best"
}

echo "kelvo benchmark: $(nproc) cores, $(uname -sr), $(hyperfine --version)"
echo "inputs: large.anl $(wc -c <large.anl) bytes, its listing $(wc -c <large.tx1) bytes"
echo

# ---- kv_show against cat ----

rounds show --warmup 3 --runs 20 --prepare 'rm -f out.tx1' \
  "'$bin/kv_show' large.anl > out.tx1" "cat large.tx1 > out.tx1"
show_time=$(middle show 1)
cat_time=$(middle show 2)
show_kib=$(peak_kib out.tx1 "$bin/kv_show" large.anl)
cat_kib=$(peak_kib out.tx1 cat large.tx1)
ten_kib=$(peak_kib out.tx1 "$bin/kv_show" ten_grids.anl)
thousand_kib=$(peak_kib out.tx1 "$bin/kv_show" thousand_grids.anl)

echo "kv_show, 40 x 44, 10,000 grids, standard output to a file (goal: within 1.2 x of cat)"
printf '  wall time    kv_show %-10s cat %-10s ratio %s (the rounds: %s)\n' \
  "$(ms "$show_time")" "$(ms "$cat_time")" "$(middle_ratio show 1 2)" "$(round_ratios show 1 2)"
printf '  peak memory  kv_show %-10s cat %-10s ratio %s\n' \
  "$show_kib KiB" "$cat_kib KiB" "$(ratio "$show_kib" "$cat_kib")"
printf '  kv_show peak memory: 10 grids %s KiB, 1,000 grids %s KiB, 10,000 grids %s KiB\n' \
  "$ten_kib" "$thousand_kib" "$show_kib"
echo "  (goal: flat; it stops growing once the file and output buffers are full)"
echo

# ---- kv_widen against cp ----

"$bin/kv_widen" records.dat widened.dat
widened_bytes=$(wc -c <widened.dat)
[ "$widened_bytes" -eq "$(wc -c <widened_size.dat)" ] || echo "warning: the sizes differ"
rounds widen -N --warmup 20 --runs 200 --prepare 'rm -f widened.dat copied.dat' \
  "'$bin/kv_widen' records.dat widened.dat" "cp widened_size.dat copied.dat"
widen_time=$(middle widen 1)
cp_time=$(middle widen 2)
echo "kv_widen, 255 records (140 kept, $widened_bytes bytes written), against cp"
printf '  wall time    kv_widen %-10s cp %-10s ratio %s\n' \
  "$(ms "$widen_time")" "$(ms "$cp_time")" "$(middle_ratio widen 1 2)"
echo

# ---- Start-up ----

rounds start -N --warmup 50 --runs 300 --prepare 'rm -f made.anl widened.dat' "./trivial" \
  "'$bin/kv_show' smallest.anl" "'$bin/kv_make' smallest.tx1 /dev/null" \
  "'$bin/kv_widen' smallest.dat /dev/null" "'$bin/kv_make' smallest.tx1 made.anl" \
  "'$bin/kv_widen' smallest.dat widened.dat"
trivial_time=$(middle start 1)
echo "Start-up on the smallest inputs (goal: at most 1.0 x a C program that only exits)"
printf '  trivial C program %s\n' "$(ms "$trivial_time")"
row=2
for run in kv_show 'kv_make, into /dev/null' 'kv_widen, into /dev/null' \
  'kv_make, a new file' 'kv_widen, a new file'; do
  printf '  %-25s %s  ratio %s\n' "$run" "$(ms "$(middle start "$row")")" \
    "$(middle_ratio start "$row" 1)"
  row=$((row + 1))
done
echo

# ---- kv_solve against CaDiCaL and pbnsolve ----

# CaDiCaL's two solves of one puzzle, and pbnsolve's run, are cut off after this, and kv_solve
# after solve_limit_s: the benchmark should end in minutes. A run longer than timed_once_ms is
# timed once, not by hyperfine.
sat_limit_s=10
peer_limit_s=10
solve_limit_s=30
timed_once_ms=2000
# The median seconds of row ROW of solve.csv, or, with ROW 0, the milliseconds MS of a run timed
# once, in seconds.
row_or_once() {
  if [ "$1" -gt 0 ]; then median solve.csv "$1"; else awk -v ms="$2" 'BEGIN { print ms / 1000 }'; fi
}
# A time column: the seconds of a finished run, or "> LIMIT s" for one cut off.
time_column() { if [ "$2" = cut ]; then echo "> $3 s"; else ms "$1"; fi; }
# The ratio of kv_solve's seconds to another's, given both verdicts: "<" when the other was cut
# off, ">" when kv_solve was, "-" when both were.
ratio_column() {
  local seconds=$1 other_verdict=$2 other_seconds=$3 own_verdict=$4
  if [ "$own_verdict" = cut ] && [ "$other_verdict" = cut ]; then
    echo '-'
  elif [ "$other_verdict" = cut ]; then
    echo "<$(ratio "$seconds" "$other_seconds")"
  elif [ "$own_verdict" = cut ]; then
    echo ">$(ratio "$seconds" "$other_seconds")"
  else
    ratio "$seconds" "$other_seconds"
  fi
}

build_peer
mkdir solve
inputs=()
if [ -d "$corpus" ]; then
  for puzzle in "$corpus"/*.anl; do
    cp "$puzzle" "solve/corpus-$(basename "$puzzle")"
    inputs+=("solve/corpus-$(basename "$puzzle")")
  done
else
  echo "(no corpus at $corpus: its puzzles are left out)"
fi
for per_mille in 300 500 700; do
  for seed in 1 2 3; do
    "$bin/kv_bench_puzzles" random "$seed" 40 44 "$per_mille" "solve/random-0.$per_mille-$seed.anl"
    inputs+=("solve/random-0.$per_mille-$seed.anl")
  done
done
echo "Hard cases: of 12 random 40 x 44 puzzles, the 3 that took kv_solve the most work within"
echo "8,000,000 units (about 2 s here), of those line logic leaves open:"
"$bin/kv_bench_puzzles" hard 3 12 8000000 solve/hard- | sed 's/^/  /'
inputs+=(solve/hard-*.anl)
for family in stripes-1-1-5-2 stripes-1-1-7-3 stripes-1-2-7-3 stripes-2-1-6-2 stripes-1-3-8-3 \
  stripes-1-1-9-4 checker-3 checker-5 diagonals-7 diagonals-11 swapped-random-1-500 \
  swapped-random-2-400 swapped-random-3-450 swapped-random-5-500; do
  "$bin/kv_bench_puzzles" family "$family" 40 44 "solve/$family.anl"
  inputs+=("solve/$family.anl")
done
sync

echo
echo "kv_solve against CaDiCaL, two solves for uniqueness (goal: at most 0.5 x CaDiCaL's time),"
echo "and against pbnsolve -b -u (goal: no slower); on the corpus also against kv_show printing the"
echo "same file (goal: within 1.5 x; the middle ratio of five rounds). Medians of hyperfine runs; a"
echo "run that took more than $((timed_once_ms / 1000)) s is timed once; CaDiCaL and pbnsolve are cut off after"
echo "$sat_limit_s s, kv_solve after $solve_limit_s s (no verdict to compare then). Each run of kv_solve"
echo "writes a new file of solutions."
printf '  %-24s %-6s %-7s %10s %11s %6s %11s %6s %9s %6s %8s\n' puzzle size verdict kv_solve \
  CaDiCaL ratio pbnsolve ratio kv_show ratio 'peak KiB'
agree=0
disagree=0
worst_sat=0
worst_peer=0
worst_show=0
worst_kib=0
for input in "${inputs[@]}"; do
  name=$(basename "$input" .anl)
  cnf=solve/$name.cnf
  "$bin/kv_bench_puzzles" cnf "$input" "$cnf"
  verdict=$(solve_verdict "$input")
  solve_ms=$(cat solve_ms)
  sat_verdict=$(cadical_verdict "$cnf")
  sat_ms=$(cat sat_ms)
  peer_verdict=cut
  peer_ms=0
  if [ -n "$peer" ]; then
    "$bin/kv_bench_puzzles" mk "$input" "solve/$name.mk"
    peer_verdict=$(peer_verdict "solve/$name.mk")
    peer_ms=$(cat peer_ms)
  fi
  for other in "CaDiCaL $sat_verdict" "pbnsolve $peer_verdict"; do
    [ -n "$peer" ] || [ "${other% *}" = CaDiCaL ] || continue
    if [ "${other#* }" = cut ] || [ "$verdict" = cut ]; then
      continue
    elif [ "$verdict" = "${other#* }" ]; then
      agree=$((agree + 1))
    else
      disagree=$((disagree + 1))
      echo "  DISAGREE on $name: kv_solve $verdict, ${other% *} ${other#* }"
    fi
  done
  # The runs short enough for hyperfine, each with its row in the export.
  commands=()
  solve_row=0
  sat_row=0
  peer_row=0
  if [ "$verdict" != cut ] && [ "$solve_ms" -le "$timed_once_ms" ]; then
    commands+=("'$bin/kv_solve' $input solved.anl >/dev/null")
    solve_row=${#commands[@]}
  fi
  if [ "$sat_verdict" != cut ] && [ "$sat_ms" -le "$timed_once_ms" ]; then
    # Run as a user would run it: the second solve only when the first found a solution.
    sat_command="cadical -q $cnf >/dev/null"
    [ "$sat_verdict" = none ] || sat_command="$sat_command; cadical -q ${cnf%.cnf}.second.cnf >/dev/null"
    commands+=("$sat_command")
    sat_row=${#commands[@]}
  fi
  if [ -n "$peer" ] && [ "$peer_verdict" != cut ] && [ "$peer_ms" -le "$timed_once_ms" ]; then
    commands+=("'$peer' -b -u solve/$name.mk >/dev/null")
    peer_row=${#commands[@]}
  fi
  runs=(--warmup 1 --runs 5)
  case $name in corpus-*) runs=(--warmup 3 --runs 20) ;; esac
  if [ ${#commands[@]} -gt 0 ] && ! hyperfine --style none -i "${runs[@]}" \
    --prepare 'rm -f solved.anl' --export-csv solve.csv "${commands[@]}" >/dev/null 2>solve.log; then
    cat solve.log
    exit 1
  fi
  solve_time=$(row_or_once "$solve_row" "$solve_ms")
  sat_time=$(row_or_once "$sat_row" "$sat_ms")
  peer_time=$(row_or_once "$peer_row" "$peer_ms")
  solve_column=$(time_column "$solve_time" "$verdict" "$solve_limit_s")
  sat_column=$(time_column "$sat_time" "$sat_verdict" "$sat_limit_s")
  sat_ratio=$(ratio_column "$solve_time" "$sat_verdict" "$sat_time" "$verdict")
  [ "$verdict" = cut ] || [ "$sat_verdict" = cut ] || worst_sat=$(larger "$worst_sat" "$sat_ratio")
  peer_column='-'
  peer_ratio='-'
  if [ -n "$peer" ]; then
    peer_column=$(time_column "$peer_time" "$peer_verdict" "$peer_limit_s")
    peer_ratio=$(ratio_column "$solve_time" "$peer_verdict" "$peer_time" "$verdict")
    [ "$verdict" = cut ] || [ "$peer_verdict" = cut ] || worst_peer=$(larger "$worst_peer" "$peer_ratio")
  fi
  # Against kv_show: both programs run directly (no shell), standard output into /dev/null, in
  # five rounds whose middle ratio counts, since each run takes about a millisecond.
  show_column='-'
  show_ratio='-'
  case $name in
    corpus-*)
      rounds show_solve -N -i --warmup 10 --runs 40 --prepare 'rm -f solved.anl' \
        "'$bin/kv_solve' $input solved.anl" "'$bin/kv_show' $input"
      show_column=$(ms "$(middle show_solve 2)")
      show_ratio=$(middle_ratio show_solve 1 2)
      worst_show=$(larger "$worst_show" "$show_ratio")
      ;;
  esac
  if [ "$solve_row" -gt 0 ]; then
    kib=$(peak_kib /dev/null "$bin/kv_solve" "$input" solved.anl || true)
  else
    kib=$(cat solve_kib)
  fi
  [ "$kib" -gt "$worst_kib" ] && worst_kib=$kib
  size=$(od -An -tu1 -N2 "$input" | awk '{ print $1 "x" $2 }')
  printf '  %-24s %-6s %-7s %10s %11s %6s %11s %6s %9s %6s %8s\n' "${name#corpus-}" "$size" \
    "$verdict" "$solve_column" "$sat_column" "$sat_ratio" "$peer_column" "$peer_ratio" \
    "$show_column" "$show_ratio" "$kib"
done
echo "  largest ratio to CaDiCaL $worst_sat, to pbnsolve $worst_peer (where both finished), to" \
  "kv_show $worst_show;" \
  "largest peak memory $worst_kib KiB"
if [ "$disagree" -eq 0 ]; then
  echo "  the verdicts agree: CaDiCaL's and pbnsolve's equal kv_solve's in all $agree runs that finished"
else
  echo "  the verdicts DISAGREE in $disagree of $((agree + disagree)) runs"
fi

# ---- The search on 1, 2 and 4 cores ----
echo
bash "$root/bench/portfolio.sh" "$bin" "$corpus" "$peers"

# ---- kv_hint, beside kv_solve ----
echo
bash "$root/bench/hint.sh" "$bin" "$corpus"
