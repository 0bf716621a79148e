# Every original puzzle of the corpus of real puzzles, in the community text format under its
# non/ folder, converts to the corpus's puzzle file of the same name byte for byte: clues and grid.
# The puzzle file also goes back into the community format and comes back the same.
# Usage: bash convert_corpus.sh KV_CONVERT CORPUS_DIR
# Exits with 77 (skipped) when CORPUS_DIR is absent: a clone of the project alone has none.
set -u
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
convert=$(absolute "$1") corpus=$2
RUNNER=${KV_RUNNER:-}
if [ ! -d "$corpus/non" ]; then
  echo "skipped: no corpus at $corpus"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kv_corpus.XXXXXX")
trap 'rm -rf "$work"' EXIT

passed=0 failed=0
for original in "$corpus"/non/*.non; do
  [ -e "$original" ] || continue
  name=$(basename "$original" .non)
  cp "$original" "$work/p.non"
  if (cd "$work" && $RUNNER "$convert" p.non p.anl && $RUNNER "$convert" p.anl q.non &&
    $RUNNER "$convert" q.non q.anl) &&
    cmp -s "$corpus/$name.anl" "$work/p.anl" && cmp -s "$work/p.anl" "$work/q.anl"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $name"
    failed=$((failed + 1))
  fi
  rm -f "$work"/*
done
echo "$passed passed, $failed failed"
[ "$passed" -gt 0 ] && [ "$failed" -eq 0 ]
