#!/usr/bin/env bash
# The benchmark's sets for a search on several cores. kv_solve runs as many searches side by side
# as the cores it may use, N, so this script runs each set with the whole script held by taskset to
# its first 1, 2 and 4 cores in turn: N = 1, 2 and 4, each N that the cores this script may use
# allow (taskset and the machine; the others are skipped with a message). bench/run.sh runs it
# before bench/hint.sh, and it runs alone. It makes its own inputs in a temporary folder and prints
# figures; it gates nothing.
#
#   The tournament set: the 1,000 random 25 x 25 puzzles of kv_bench_puzzles tournament (each
#   cell filled with a chance falling from 0.50 in the first puzzle to 0.35 in the last), solved
#   by kv_solve one after the other: the CPU seconds of all 1,000 (user and system, GNU time over
#   the whole loop, so with each program's start), the wall time of the slowest and the count of
#   each verdict. A kv_solve run is stopped after tournament_cpu_limit_s seconds of CPU (ulimit
#   -t, a limit of the process's own, so no program to fork per run) and counts as cut. CaDiCaL on
#   the same set, two solves for uniqueness as bench/run.sh runs it, cut off after sat_limit_s:
#   the count it decides, its time, and whether its verdicts equal kv_solve's at N = 1.
#   The random 40 x 44 sets (tests/support/random_puzzle.h) at density 0.40, seeds 1 to 20, and
#   0.45, seeds 1 to 10, where random puzzles are hardest: kv_solve cut off after solve_limit_s,
#   the median wall time and the count undecided of each set, and kv_solve's peak memory (GNU
#   time); CaDiCaL and pbnsolve on the same puzzles, cut off after sat_limit_s and peer_limit_s,
#   as bench/run.sh cuts them off, and whether the verdicts agree.
#   The corpus (../shared/corpus): kv_solve against kv_show on the same file, the middle ratio of
#   five rounds of hyperfine runs, as bench/run.sh measures it: the largest and the median ratio.
#
# CaDiCaL and pbnsolve search on one core whatever N is, so they run once, before the runs of
# kv_solve, as many at a time as this script may use cores, each on a core of its own.
#
# Needs a normal build, hyperfine, GNU time and CaDiCaL (Debian's packages hyperfine, time and
# cadical; run as root, the script installs the missing ones), and for pbnsolve cc, make and
# libxml2-dev. Linux only (the cores it may use are read from /proc).
#
# Usage: bash bench/portfolio.sh [BIN_DIR [CORPUS_DIR [PEERS_DIR]]]
#   as bench/run.sh; run with 4 cores or more free, untouched by taskset, for every N. With
#   PORTFOLIO_PEERS=no in the environment CaDiCaL and pbnsolve are left out, which takes most of
#   the time off: their figures do not change with kv_solve.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
bench_folders "$@"
need_programs "$bin" kv_show kv_solve kv_bench_puzzles
install_missing hyperfine time gcc cadical
bin=$(cd "$bin" && pwd)
corpus_puzzles=()
if [ -d "$corpus" ]; then corpus_puzzles=("$(cd "$corpus" && pwd)"/*.anl); fi
enter_work_folder kv_bench_portfolio

sat_limit_s=10
peer_limit_s=10
solve_limit_s=60
tournament_cpu_limit_s=60
counts=(1 2 4)
started_s=$SECONDS

# The cores this script may use, one a line, from the kernel's list such as "0-3,8".
mapfile -t cores < <(awk '/^Cpus_allowed_list:/ {
  n = split($2, parts, ",")
  for (i = 1; i <= n; i++) { m = split(parts[i], ends, "-"); for (c = ends[1]; c <= ends[m]; c++) print c }
}' /proc/self/status)
all_cores=$(IFS=,; echo "${cores[*]}")
# pin N: holds this script, and so all that it runs from now on, to its first N cores.
pin() {
  taskset -pc "$(IFS=,; echo "${cores[*]:0:$1}")" $$ >/dev/null
}
unpin() { taskset -pc "$all_cores" $$ >/dev/null; }
chosen=()
skipped=()
for n in "${counts[@]}"; do
  if [ "$n" -le ${#cores[@]} ]; then chosen+=("$n"); else skipped+=("$n"); fi
done

# on_every_core FUNCTION ITEM...: FUNCTION ITEM for every ITEM, as many at a time as this script
# may use cores, each worker held to a core of its own and in a folder of its own; prints the
# line that each call printed, in the order of the items. ITEMs are absolute paths.
on_every_core() {
  local function=$1 worker pids=() pid
  shift
  local items=("$@")
  for ((worker = 0; worker < ${#cores[@]}; worker++)); do
    (
      taskset -pc "${cores[worker]}" "$BASHPID" >/dev/null
      mkdir "worker-$worker"
      cd "worker-$worker"
      for ((i = worker; i < ${#items[@]}; i += ${#cores[@]})); do
        printf '%d %s\n' "$i" "$("$function" "${items[i]}")"
      done >lines.txt
    ) &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  sort -n worker-*/lines.txt | cut -d ' ' -f 2-
  rm -rf worker-*
}
# PUZZLE's name, CaDiCaL's verdict and milliseconds, and pbnsolve's ("- 0" without pbnsolve).
peers_line() {
  local name sat_verdict peer_verdict='-' peer_ms=0
  name=$(basename "$1" .anl)
  "$bin/kv_bench_puzzles" cnf "$1" "$name.cnf"
  sat_verdict=$(cadical_verdict "$name.cnf")
  if [ -n "$peer" ]; then
    "$bin/kv_bench_puzzles" mk "$1" "$name.mk"
    peer_verdict=$(peer_verdict "$name.mk")
    peer_ms=$(cat peer_ms)
  fi
  echo "$name $sat_verdict $(cat sat_ms) $peer_verdict $peer_ms"
  rm -f "$name.cnf" "$name.second.cnf" "$name.mk"
}
# The median of the milliseconds on standard input, in seconds (the mean of the two middle ones
# of an even count), or "> LIMIT s" when a run cut off after LIMIT seconds reaches the middle; a
# cut run is given as -1.
median_s() {
  awk '{ print ($1 < 0 ? 1e12 : $1) }' | sort -g | awk -v limit="$1" '
    { ms[NR] = $1 }
    END {
      a = ms[int((NR + 1) / 2)]; b = ms[int(NR / 2) + 1]
      if (b >= 1e12) printf "> %d s", limit; else printf "%.2f s", (a + b) / 2000
    }'
}
# A time column from a verdict, milliseconds and the limit: seconds, "> LIMIT s" when cut off, or
# "-" for a tool that was not run.
seconds_column() {
  if [ "$1" = - ]; then
    echo -
  elif [ "$1" = cut ]; then
    echo "> $3 s"
  else
    awk -v ms="$2" 'BEGIN { printf "%.3f s", ms / 1000 }'
  fi
}
# A summary line of an N, printed and kept in figures.txt to be printed again at the end.
report() { echo "$@" | tee -a figures.txt; }
# peer_summary TOOL COLUMN: the puzzles that TOOL decided and cut off, from the verdict in COLUMN of
# the lines on standard input and the milliseconds in the next column.
peer_summary() {
  local tool=$1 column=$2
  awk -v tool="$tool" -v column="$column" '
    $column == "cut" { cut++ }
    $column != "cut" { decided++; spent += $(column + 1); if ($(column + 1) > worst) worst = $(column + 1) }
    END {
      printf "  %s: decided %d, cut off %d; the decided ones took %.1f s, the slowest %.2f s\n", tool,
        decided, cut, spent / 1000, worst / 1000
    }'
}

echo "kelvo benchmark, the search on N cores: this run may use ${#cores[@]} cores ($all_cores)," \
  "$(uname -sr); N = ${chosen[*]}"
for n in "${skipped[@]}"; do
  echo "(N = $n skipped: this run may use ${#cores[@]} cores, $all_cores; it needs $n)"
done
with_peers=${PORTFOLIO_PEERS:-yes}
peer=''
if [ "$with_peers" = no ]; then
  echo "(PORTFOLIO_PEERS=no: CaDiCaL and pbnsolve are left out)"
else
  build_peer
fi

# ---- Inputs ----

mkdir tournament sets
"$bin/kv_bench_puzzles" tournament 1 1000 tournament/t
tournament_puzzles=("$work"/tournament/t*.anl)
set_puzzles=()
for seed in $(seq 1 20); do set_puzzles+=("$work/sets/random-0.400-$seed.anl"); done
for seed in $(seq 1 10); do set_puzzles+=("$work/sets/random-0.450-$seed.anl"); done
for puzzle in "${set_puzzles[@]}"; do
  name=$(basename "$puzzle" .anl)
  seed=${name##*-}
  per_mille=${name#random-0.}
  "$bin/kv_bench_puzzles" random "$seed" 40 44 "${per_mille%-*}" "$puzzle"
done
sync

# ---- CaDiCaL and pbnsolve ----

if [ "$with_peers" = no ]; then
  for puzzle in "${set_puzzles[@]}"; do echo "$(basename "$puzzle" .anl) - 0 - 0"; done >sets-peers.txt
else
  echo
  echo "CaDiCaL (cut off after $sat_limit_s s) on the tournament set, and CaDiCaL and pbnsolve (cut" \
    "off after $peer_limit_s s) on the 40 x 44 sets, ${#cores[@]} at a time"
  phase_s=$SECONDS
  peer_saved=$peer
  peer=''
  on_every_core peers_line "${tournament_puzzles[@]}" >tournament-peers.txt
  peer=$peer_saved
  on_every_core peers_line "${set_puzzles[@]}" >sets-peers.txt
  echo "  ($((SECONDS - phase_s)) s)"
fi

# ---- kv_solve on each N ----

# The tournament set's runs on the cores this script is held to: tournament-N.txt, a line a
# puzzle, its name, verdict and wall seconds, and the CPU seconds of all in cpu-N.txt.
tournament_runs() {
  rm -f runs.txt
  LC_ALL=C /usr/bin/time -f '%U %S' -o "cpu-$1.txt" bash -c '
    ulimit -c 0
    ulimit -t "$1"
    bin=$2
    shift 2
    for puzzle in "$@"; do
      started=$EPOCHREALTIME
      status=0
      "$bin/kv_solve" "$puzzle" solved.anl >>runs.txt 2>&1 || status=$?
      printf "= %s %s %s %s\n" "${puzzle##*/}" "$status" "$started" "$EPOCHREALTIME" >>runs.txt
    done' tournament "$tournament_cpu_limit_s" "$bin" "${tournament_puzzles[@]}" 2>/dev/null
  awk '
    $1 != "=" { sub(/\r$/, ""); said = $0; next }
    {
      verdict = "cut"
      if (said == "No solution.") verdict = "none"
      else if (said == "One solution, solvable line by line.") verdict = "one-line"
      else if (said ~ /^One solution, /) verdict = "one"
      else if (said == "More than one solution.") verdict = "more"
      printf "%s %s %.6f\n", substr($2, 1, length($2) - 4), verdict, $5 - $4
      said = ""
    }' runs.txt >"tournament-$1.txt"
}
for n in "${chosen[@]}"; do
  pin "$n"
  echo
  echo "N = $n (cores $(IFS=,; echo "${cores[*]:0:$n}"))"
  phase_s=$SECONDS
  tournament_runs "$n"
  read -r user_s system_s <"cpu-$n.txt"
  report "  N = $n tournament, ${#tournament_puzzles[@]} puzzles 25 x 25: CPU $(awk -v u="$user_s" -v s="$system_s" \
    'BEGIN { printf "%.2f", u + s }') s (goal at N = 1: at most 20 s), $(awk '
      { wall += $3; if ($3 > worst) { worst = $3; slowest = $1 } count[$2]++ }
      END {
        printf "wall %.2f s, the slowest %.3f s (%s); verdicts: none %d, one %d (%d line by line), more %d, cut %d",
          wall, worst, slowest, count["none"], count["one"] + count["one-line"], count["one-line"],
          count["more"], count["cut"]
      }' "tournament-$n.txt")"
  for puzzle in "${set_puzzles[@]}"; do
    name=$(basename "$puzzle" .anl)
    verdict=$(solve_verdict "$puzzle")
    echo "$name $verdict $(cat solve_ms) $(cat solve_kib)" >>"sets-$n.txt"
  done
  for per_mille in 400 450; do
    report "  N = $n random 40 x 44 at $(awk -v p="$per_mille" 'BEGIN { printf "%.2f", p / 1000 }')," \
      "$(grep -c "^random-0.$per_mille-" "sets-$n.txt") puzzles:" \
      "median $(awk -v set="random-0.$per_mille-" 'index($1, set) == 1 { print ($2 == "cut" ? -1 : $3) }' \
        "sets-$n.txt" | median_s "$solve_limit_s"), undecided in $solve_limit_s s" \
      "$(awk -v set="random-0.$per_mille-" 'index($1, set) == 1 && $2 == "cut"' "sets-$n.txt" | wc -l)," \
      "peak memory at most $(awk -v set="random-0.$per_mille-" 'index($1, set) == 1 && $4 > kib { kib = $4 }
        END { print kib + 0 }' "sets-$n.txt") KiB"
  done
  if [ ${#corpus_puzzles[@]} -gt 0 ]; then
    for puzzle in "${corpus_puzzles[@]}"; do
      rounds show_solve -N -i --warmup 10 --runs 40 --prepare 'rm -f solved.anl' \
        "'$bin/kv_solve' $puzzle solved.anl" "'$bin/kv_show' $puzzle"
      echo "$(basename "$puzzle" .anl) $(middle_ratio show_solve 1 2)"
    done >"corpus-$n.txt"
    report "  N = $n corpus, kv_solve against kv_show on ${#corpus_puzzles[@]} files:" \
      "$(sort -g -k 2 "corpus-$n.txt" | awk '{ name[NR] = $1; r[NR] = $2 }
        END { printf "largest %s x (%s), median %s x", r[NR], name[NR], r[int((NR + 1) / 2)] }')" \
      "(goal: within 1.5 x)"
  else
    echo "  (no corpus at $corpus: its puzzles are left out)"
  fi
  unpin
  echo "  ($((SECONDS - phase_s)) s)"
done

# ---- The tables ----

if [ "$with_peers" != no ]; then
  echo
  echo "The tournament set beside CaDiCaL (cut off after $sat_limit_s s a puzzle), against kv_solve at" \
    "N = 1:"
  peer_summary CaDiCaL 2 <tournament-peers.txt
  join <(sort tournament-peers.txt) <(sort "tournament-${chosen[0]}.txt") | awk '
    { own = ($6 == "one-line" ? "one" : $6) }
    $2 == "cut" || own == "cut" { next }
    own == $2 { agree++; next }
    { disagree++; print "  DISAGREE on " $1 ": kv_solve " own ", CaDiCaL " $2 }
    END { printf "  the verdicts of CaDiCaL and kv_solve: equal on %d, different on %d\n", agree, disagree + 0 }'
fi

echo
echo "The 40 x 44 sets: wall time (> LIMIT when cut off) and kv_solve's peak memory at each N;" \
  "CaDiCaL cut off after $sat_limit_s s, pbnsolve after $peer_limit_s s, kv_solve after $solve_limit_s s"
header=$(printf '  %-18s %10s %10s' puzzle CaDiCaL pbnsolve)
for n in "${chosen[@]}"; do header+=$(printf ' %10s %9s' "N=$n" KiB); done
echo "$header"
agree=0
disagree=0
while read -r name sat_verdict sat_ms peer_verdict peer_ms; do
  line=$(printf '  %-18s %10s %10s' "$name" \
    "$(seconds_column "$sat_verdict" "$sat_ms" "$sat_limit_s")" \
    "$(if [ -z "$peer" ]; then echo -; else seconds_column "$peer_verdict" "$peer_ms" "$peer_limit_s"; fi)")
  verdicts=("$sat_verdict" "$peer_verdict")
  for n in "${chosen[@]}"; do
    read -r _ verdict solve_ms solve_kib < <(grep "^$name " "sets-$n.txt")
    verdicts+=("$verdict")
    line+=$(printf ' %10s %9s' \
      "$(seconds_column "$verdict" "$solve_ms" "$solve_limit_s")" "$solve_kib")
  done
  echo "$line"
  # Every two verdicts that were given must be equal.
  decided=$(printf '%s\n' "${verdicts[@]}" | { grep -v -e '^cut$' -e '^-$' || true; } | sort -u | wc -l)
  given=$(printf '%s\n' "${verdicts[@]}" | grep -c -v -e '^cut$' -e '^-$' || true)
  if [ "$decided" -gt 1 ]; then
    disagree=$((disagree + 1))
    echo "  DISAGREE on $name: CaDiCaL, pbnsolve, kv_solve at N = ${chosen[*]}: ${verdicts[*]}"
  elif [ "$given" -gt 1 ]; then
    agree=$((agree + 1))
  fi
done <sets-peers.txt
[ "$with_peers" = no ] || peer_summary CaDiCaL 2 <sets-peers.txt
[ -z "$peer" ] || peer_summary pbnsolve 4 <sets-peers.txt
echo "  the verdicts of CaDiCaL, pbnsolve and kv_solve at each N, where two or more were given:" \
  "equal on $agree puzzles, different on $disagree"

echo
echo "The figures:"
cat figures.txt
echo "(this part took $((SECONDS - started_s)) s)"
