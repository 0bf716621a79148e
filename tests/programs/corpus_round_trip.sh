# Every puzzle of the corpus of real puzzles, printed by kv_show and built back by kv_make, gives
# back its clue bytes (the file without its cell grids).
# Usage: bash corpus_round_trip.sh KV_SHOW KV_MAKE CORPUS_DIR
# Exits with 77 (skipped) when CORPUS_DIR is absent: a clone of the project alone has none.
source "$(dirname "${BASH_SOURCE[0]}")/corpus_kit.sh"
show=$(absolute "$1") make=$(absolute "$2") corpus=$3
skip_without "$corpus" "$corpus"
make_work_folder

for puzzle in "$corpus"/*.anl; do
  [ -e "$puzzle" ] || continue
  name=$(basename "$puzzle")
  read -r columns rows < <(od -An -tu1 -N2 "$puzzle")
  # Each cell grid is H rows of (W + 7) / 8 bytes; the corpus files carry one, the solution.
  grid_bytes=$((rows * ((columns + 7) / 8)))
  clue_bytes=$(($(wc -c <"$puzzle") - grid_bytes))
  if $RUNNER "$show" "$puzzle" >"$work/p.tx1" &&
    (cd "$work" && $RUNNER "$make" p.tx1 p.anl) &&
    cmp -s <(head -c "$clue_bytes" "$puzzle") "$work/p.anl"; then
    puzzle_passed
  else
    puzzle_failed "$name"
  fi
done
corpus_report
