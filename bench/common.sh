# What the benchmark's scripts share; each sources it. They run alone, each in its own temporary
# folder.

# bench_folders [BIN_DIR [CORPUS_DIR [PEERS_DIR]]]: the scripts' arguments as bin, corpus and
# peers, by default the build's programs, and the real puzzles and the peers' sources beside the
# clone.
bench_folders() {
  bin=${1:-$root/build/bin}
  corpus=${2:-$root/../shared/corpus}
  peers=${3:-$root/../shared/peers}
}

# need_programs BIN PROGRAM...: exits unless every PROGRAM is built in BIN.
need_programs() {
  local bin=$1 program
  shift
  for program in "$@"; do
    if [ ! -x "$bin/$program" ]; then
      echo "No $bin/$program: build first (cmake --preset default && cmake --build --preset default)"
      exit 1
    fi
  done
}

# enter_work_folder NAME: makes a fresh temporary folder named after NAME, $work, removed when the
# script ends, and goes into it.
enter_work_folder() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cd "$work"
}

# The median wall time, in seconds, of row ROW (from 1) of a hyperfine CSV export.
median() { awk -F, -v row="$2" 'NR == row + 1 { print $4 }' "$1"; }
# A ratio of two times, or "-" when the second is nothing: hyperfine takes the shell's own start
# off each time, which leaves a run of a millisecond or so at zero on a busy machine.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.2f ms", s * 1000 }'; }
larger() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > a ? b : a) }'; }

# install_missing PACKAGE...: the Debian packages among hyperfine, time, gcc and cadical that are
# not installed, installed with apt-get when run as root; otherwise names them and exits.
install_missing() {
  local package missing=()
  for package in "$@"; do
    case $package in
      hyperfine) command -v hyperfine >/dev/null || missing+=(hyperfine) ;;
      time) [ -x /usr/bin/time ] || missing+=(time) ;;
      gcc) command -v cc >/dev/null || missing+=(gcc) ;;
      cadical) command -v cadical >/dev/null || missing+=(cadical) ;;
    esac
  done
  if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    apt-get update >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" >/dev/null
    missing=()
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing tools; install them with: apt-get install ${missing[*]}"
    exit 1
  fi
}

# Runs hyperfine with ARGS... in five rounds, NAME1.csv to NAME5.csv, so that a burst of other
# work on the machine shows as an odd round or two instead of skewing the figures.
rounds() {
  local name=$1 round
  shift
  for round in 1 2 3 4 5; do
    if ! hyperfine --style none --export-csv "$name$round.csv" "$@" >/dev/null 2>"$name.log"; then
      cat "$name.log"
      exit 1
    fi
  done
}
# The middle of the five rounds' medians of row ROW.
middle() {
  local round
  for round in 1 2 3 4 5; do median "$1$round.csv" "$2"; done | sort -g | sed -n 3p
}
# The rounds' ratios of row A's median to row B's, and the middle one of them.
round_ratios() {
  local round
  for round in 1 2 3 4 5; do
    ratio "$(median "$1$round.csv" "$2")" "$(median "$1$round.csv" "$3")"
    echo
  done | tr '\n' ' ' | sed 's/ $//'
}
middle_ratio() { round_ratios "$@" | tr ' ' '\n' | sort -g | sed -n 3p; }

# ---- The verdicts of kv_solve and its peers ----

# The scripts that source these set the limits: CaDiCaL's two solves of one puzzle are cut off
# after sat_limit_s seconds, pbnsolve's run after peer_limit_s, kv_solve after solve_limit_s; the
# programs are in $bin and pbnsolve is $peer.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The verdict of a CNF that kv_bench_puzzles cnf wrote, found as CaDiCaL is timed: none, one or
# more, or "cut" when a solve ran past the limit. Writes CNF.second.cnf, the CNF with a clause
# that excludes the first solution's cells, and the milliseconds the solves took into sat_ms.
cadical_verdict() {
  local cnf=$1 status=0 cells started spent
  started=$(now_ms)
  timeout "$sat_limit_s" cadical -q "$cnf" >model.txt || status=$?
  spent=$(($(now_ms) - started))
  echo "$spent" >sat_ms
  case $status in
    20) echo none; return ;;
    10) [ "$spent" -lt $((sat_limit_s * 1000)) ] || { echo cut; return; } ;;
    124) echo cut; return ;;
    *) echo "cadical failed on $cnf (status $status)" >&2; exit 1 ;;
  esac
  cells=$(sed -n 's/^c cells //p' "$cnf")
  awk -v cells="$cells" '
    FNR == NR {
      if ($1 == "v") for (i = 2; i <= NF; i++) if ($i != 0 && ($i < 0 ? -$i : $i) <= cells) clause = clause " " (-$i)
      next
    }
    /^p cnf/ { print $1, $2, $3, $4 + 1; next }
    { print }
    END { print clause " 0" }' model.txt "$cnf" >"${cnf%.cnf}.second.cnf"
  status=0
  started=$(now_ms)
  timeout "$(awk -v limit="$sat_limit_s" -v spent="$spent" 'BEGIN { left = limit - spent / 1000; print (left > 0.1 ? left : 0.1) }')" \
    cadical -q "${cnf%.cnf}.second.cnf" >/dev/null || status=$?
  echo $((spent + $(now_ms) - started)) >sat_ms
  case $status in
    20) echo one ;;
    10) echo more ;;
    124) echo cut ;;
    *) echo "cadical failed on ${cnf%.cnf}.second.cnf (status $status)" >&2; exit 1 ;;
  esac
}
# kv_solve's verdict in the same words, or "cut"; the milliseconds it took into solve_ms and its
# peak memory into solve_kib.
solve_verdict() {
  local status=0 started
  started=$(now_ms)
  /usr/bin/time -f %M -o peak.txt timeout "$solve_limit_s" "$bin/kv_solve" "$1" solved.anl \
    >verdict.txt 2>/dev/null || status=$?
  echo $(($(now_ms) - started)) >solve_ms
  tail -n 1 peak.txt >solve_kib
  if [ "$status" -eq 124 ]; then
    echo cut
    return
  fi
  case $(tail -n 1 verdict.txt | tr -d '\r') in
    'No solution.') echo none ;;
    'One solution, '*) echo one ;;
    'More than one solution.') echo more ;;
    *) echo '?' ;;
  esac
}
# pbnsolve's verdict on a .mk file in the same words, or "cut"; the milliseconds into peer_ms.
peer_verdict() {
  local status=0 started said
  started=$(now_ms)
  said=$(timeout "$peer_limit_s" "$peer" -b -u "$1" 2>/dev/null) || status=$?
  echo $(($(now_ms) - started)) >peer_ms
  if [ "$status" -eq 124 ]; then
    echo cut
    return
  fi
  case $said in
    *contradiction*) echo none ;;
    *multiple*) echo more ;;
    *unique*) echo one ;;
    *) echo '?' ;;
  esac
}

# build_peer: pbnsolve, built from its public source in $peers/pbnsolve/src in a folder of the
# bench's own under the current one (the work folder), as $peer; left empty, with a message, when
# the source is not there or does not build.
build_peer() {
  peer=''
  if [ -d "$peers/pbnsolve/src" ]; then
    cp -r "$peers/pbnsolve/src" pbnsolve
    rm -f pbnsolve/pbnsolve pbnsolve/*.o
    if make -C pbnsolve pbnsolve >pbnsolve.log 2>&1; then
      peer=$work/pbnsolve/pbnsolve
    else
      echo "(pbnsolve did not build, see below: it is left out; it needs cc, make and libxml2-dev)"
      tail -n 5 pbnsolve.log
    fi
  else
    echo "(no pbnsolve source at $peers/pbnsolve: it is left out)"
  fi
}
