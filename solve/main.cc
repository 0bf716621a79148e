// kv_solve: tells whether a puzzle has no solution, one or more than one, and writes them.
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
#include "solve/report.h"
#include "solve/solver.h"

namespace {
constexpr std::string_view kDefaultSolvedName = "kv_solve.anl";
// The puzzle has no solution, or more than one; one solution ends with kExitSuccess.
constexpr int kExitNotOneSolution = 1;

// Its tables and learned clauses have fixed sizes, too large for the stack: search 0's here, the
// others' made by add_searches() (main_support/searches.h).
kv::solve::Solver g_solver;
kv::solve::Portfolio g_searches(g_solver);

}  // namespace

int main(int argc, char** argv) {
  using namespace kv;
  platform::start();
  platform::StandardOutput& out = platform::standard_output();

  // 1. The names: the puzzle file, then the file of solutions, each with its default.
  std::array<FileName, 2> names;
  const CommandTail tail = platform::command_tail(argc, argv);
  take_names(tail, names);
  const FileName puzzle_name = name_or_default(names[0], kDefaultPuzzleName);
  const FileName solved_name = name_or_default(names[1], kDefaultSolvedName);

  // 2. One name for both files: the puzzle would be lost. Refused before anything is opened.
  if (puzzle_name == solved_name) exit_with_message(same_name_opening(tail), solved_name);

  // 3. Open the puzzle file.
  platform::InputFile puzzle_file;
  if (!puzzle_file.open(puzzle_name)) exit_with_message(kNoFile, puzzle_name);

  // 4. Two names for one file (a link, another spelling of the path): refused like one name.
  if (platform::names_same_file(puzzle_name, solved_name)) {
    exit_with_message(kSameFile, solved_name);
  }

  // 5. Read the size and the clue lists; the cell grids behind them are never read.
  Puzzle puzzle;
  const ClueReadOutcome read = read_clues(puzzle_file, puzzle);
  if (read != ClueReadOutcome::kRead) exit_with_message(clue_read_opening(read), puzzle_name);
  puzzle_file.close();

  // 6. No cells: nothing to solve, and nothing written. The refusal ends like the others.
  if (puzzle.rows == 0 || puzzle.columns == 0) {
    write_empty_puzzle_message(out, puzzle_name);
    platform::exit_process(kExitFailure);
  }

  // 7. Clues that cannot fit, or rows and columns that fill different counts of cells, are named
  //    first; the search then finds no solution at once.
  const solve::ClueCheck check = solve::check_clues(puzzle);
  solve::write_clue_check(puzzle, check, out);

  // 8. Search, with as many searches side by side as the process has cores (or KV_SEARCHES says),
  //    answering a keyboard break between runs; on a terminal a long search shows how far it has
  //    come, and the line is blanked out again before the verdict.
  solve::add_searches(g_searches);
  g_searches.start(puzzle);
  solve::ProgressLine progress_line;
  solve::run_paced(g_searches, progress_line, out);

  // 9. The verdict.
  const solve::Verdict verdict = g_searches.verdict();
  solve::write_verdict(verdict, out);

  // 10. With a solution, write the file of solutions: the clue bytes, then the grids found. With
  //    none, an existing file stays as it was.
  if (verdict != solve::Verdict::kNoSolution) {
    platform::OutputFile solved_file;
    if (!solved_file.create(solved_name)) exit_with_message(kCantWrite, solved_name);
    const bool written = solve::write_solutions(puzzle, g_searches.solutions(), solved_file);
    if (!solved_file.close() || !written) exit_with_message(kCantWrite, solved_name);
  }

  // 11. Done: the status says whether the puzzle has exactly one solution, unless standard output
  //     failed.
  if (!out.flush()) platform::exit_process(kExitFailure);
  const bool one_solution = verdict == solve::Verdict::kOneSolutionLineByLine ||
                            verdict == solve::Verdict::kOneSolutionNeedsGuesses;
  platform::exit_process(one_solution ? kExitSuccess : kExitNotOneSolution);
}
