# Every puzzle of the corpus of real puzzles, printed by kv_show and built back by kv_make, gives
# back its clue bytes (the file without its cell grids).
# Usage: bash corpus_round_trip.sh KV_SHOW KV_MAKE CORPUS_DIR
# Exits with 77 (skipped) when CORPUS_DIR is absent: a clone of the project alone has none.
set -u
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
show=$(absolute "$1") make=$(absolute "$2") corpus=$3
RUNNER=${KV_RUNNER:-}
if [ ! -d "$corpus" ]; then
  echo "skipped: no corpus at $corpus"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kv_corpus.XXXXXX")
trap 'rm -rf "$work"' EXIT

passed=0 failed=0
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
    passed=$((passed + 1))
  else
    echo "FAIL: $name"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$passed" -gt 0 ] && [ "$failed" -eq 0 ]
