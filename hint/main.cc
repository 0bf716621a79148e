// kv_hint: where a person solving a puzzle line by line gets stuck, which cells its clues leave
// open, how hard it is, and which change of one cell of its picture makes it fair.
#include "hint/hint.h"
#include "hint/report.h"
#include "main_support/file_refusal.h"
#include "main_support/search_pace.h"
#include "main_support/searches.h"
#include "platform/command_line.h"
#include "platform/exit_status.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "puzzle/name_messages.h"
#include "puzzle/puzzle_format.h"
#include "solve/portfolio.h"
#include "solve/solver.h"

namespace {
// The puzzle is not fair (not one solution that line logic alone finds); a fair one ends with
// kExitSuccess.
constexpr int kExitNotFair = 1;

// The solver's tables and learned clauses have fixed sizes, too large for the stack: search 0's
// here, the others' made by add_searches() (main_support/searches.h).
kv::solve::Solver g_solver;
kv::solve::Portfolio g_searches(g_solver);
kv::hint::HintSearch g_search(g_searches);
// The witnesses of open cells have solvers of their own, as many as the searches, made when first
// needed (hint/witness.h).
constinit kv::hint::WitnessSearch g_witnesses(nullptr);
kv::solve::OnHelperThreads g_witness_threads;

}  // namespace

int main(int argc, char** argv) {
  using namespace kv;
  platform::start();
  platform::StandardOutput& out = platform::standard_output();

  // 1. The puzzle file name: the first word of the command tail, or the default.
  std::array<FileName, 1> names;
  take_names(platform::command_tail(argc, argv), names);
  const FileName puzzle_name = name_or_default(names[0], kDefaultPuzzleName);

  // 2. Open it.
  platform::InputFile puzzle_file;
  if (!puzzle_file.open(puzzle_name)) exit_with_message(kNoFile, puzzle_name);

  // 3. Read the size and the clue lists; the cell grids behind them are never read.
  Puzzle puzzle;
  const ClueReadOutcome read = read_clues(puzzle_file, puzzle);
  if (read != ClueReadOutcome::kRead) exit_with_message(clue_read_opening(read), puzzle_name);
  puzzle_file.close();

  // 4. No cells: nothing to grade. The refusal ends like the others.
  if (puzzle.rows == 0 || puzzle.columns == 0) {
    write_empty_puzzle_message(out, puzzle_name);
    platform::exit_process(kExitFailure);
  }

  // 5. Search, with as many searches side by side as the process has cores (or KV_SEARCHES says),
  //    then look for changes, answering a keyboard break between runs; on a terminal long work
  //    shows how far it has come, and the line is blanked out again at the end.
  solve::add_searches(g_searches);
  g_witnesses.allow_solvers(g_searches.search_count(), solve::make_solver, g_witness_threads);
  g_search.use_witnesses(&g_witnesses);
  g_search.start(puzzle);
  hint::HintProgressLine progress_line;
  solve::run_paced(g_search, progress_line, out);

  // 6. The listing with what is known of each cell, then the findings.
  const hint::Findings& findings = g_search.findings();
  hint::write_findings(puzzle, solve::check_clues(puzzle), findings, out);

  // 7. Done: the status says whether the puzzle is fair, unless standard output failed.
  if (!out.flush()) platform::exit_process(kExitFailure);
  platform::exit_process(findings.grade == hint::Grade::kLineByLine ? kExitSuccess : kExitNotFair);
}
