# Every original puzzle of the corpus of real puzzles, in the community text format under its
# non/ folder, converts to the corpus's puzzle file of the same name byte for byte: clues and grid.
# The puzzle file also goes back into the community format and comes back the same.
# Usage: bash convert_corpus.sh KV_CONVERT CORPUS_DIR
# Exits with 77 (skipped) when CORPUS_DIR is absent: a clone of the project alone has none.
source "$(dirname "${BASH_SOURCE[0]}")/corpus_kit.sh"
convert=$(absolute "$1") corpus=$2
skip_without "$corpus/non" "$corpus"
make_work_folder

for original in "$corpus"/non/*.non; do
  [ -e "$original" ] || continue
  name=$(basename "$original" .non)
  cp "$original" "$work/p.non"
  if (cd "$work" && $RUNNER "$convert" p.non p.anl && $RUNNER "$convert" p.anl q.non &&
    $RUNNER "$convert" q.non q.anl) &&
    cmp -s "$corpus/$name.anl" "$work/p.anl" && cmp -s "$work/p.anl" "$work/q.anl"; then
    puzzle_passed
  else
    puzzle_failed "$name"
  fi
  rm -f "$work"/*
done
corpus_report
