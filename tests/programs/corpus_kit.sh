# What the scripts over the corpus of real puzzles share; sourced by each of them. The corpus lies
# beside the clone when it is there at all: a clone of the project alone has none.
set -u
RUNNER=${KV_RUNNER:-}

# The absolute path of FILE, so that it still names the file from inside $work.
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }

# skip_without FOLDER CORPUS: exits with 77 (skipped) when FOLDER, in CORPUS, is absent.
skip_without() {
  if [ ! -d "$1" ]; then
    echo "skipped: no corpus at $2"
    exit 77
  fi
}

# Makes $work, a fresh folder removed when the script ends.
make_work_folder() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/kv_corpus.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

# Counts each puzzle: puzzle_passed, or puzzle_failed NAME, which names it. corpus_report then
# prints the counts and gives the script's status: every puzzle passed, and there was one.
passed=0 failed=0
puzzle_passed() { passed=$((passed + 1)); }
puzzle_failed() {
  echo "FAIL: $1"
  failed=$((failed + 1))
}
corpus_report() {
  echo "$passed passed, $failed failed"
  [ "$passed" -gt 0 ] && [ "$failed" -eq 0 ]
}
