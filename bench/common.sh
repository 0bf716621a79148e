# What the benchmark's scripts share; each sources it. They run alone, each in its own temporary
# folder.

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
