// The puzzle solver: whether a puzzle has no solution, exactly one or more than one, whether line
// logic alone settles it, and the solutions found.
//
// The search stops and goes on at the caller's pace (run() with a budget of work), so that the
// program can answer a keyboard break and show progress during a long search without the solver
// knowing about either.
#ifndef KELVO_SOLVE_SOLVER_H_
#define KELVO_SOLVE_SOLVER_H_

#include <array>
#include <cstdint>
#include <span>

#include "puzzle/puzzle_format.h"
#include "solve/grid.h"

namespace kv::solve {

// What the clues alone tell before any search. A clue number 0 stands for no block.
struct ClueCheck {
  // A line does not fit when its numbers plus one gap between each two exceed its length.
  std::array<bool, kMaxRows> row_does_not_fit{};
  std::array<bool, kMaxColumns> column_does_not_fit{};
  bool some_line_does_not_fit = false;
  unsigned row_cells = 0;     // the filled cells that the rows' numbers add up to
  unsigned column_cells = 0;  // and the columns'

  bool passed() const { return !some_line_does_not_fit && row_cells == column_cells; }
};

ClueCheck check_clues(const Puzzle& puzzle);

enum class Verdict : std::uint8_t {
  kNoSolution,
  kOneSolutionLineByLine,    // line logic alone settles every cell
  kOneSolutionNeedsGuesses,  // unique, but only a search shows it
  kMoreThanOneSolution,
};

// How far a search has come, for a progress line.
struct Progress {
  std::uint32_t cells_settled = 0;  // cells known at the current point of the search
  std::uint32_t cells_total = 0;
  std::uint64_t guesses = 0;
  std::uint64_t conflicts = 0;
};

enum class SearchState : std::uint8_t { kSearching, kDone };

// Large (its tables and its arena of learned clauses have fixed sizes), so a program keeps its one
// solver in static storage. Nothing allocates while it runs.
class Solver {
 public:
  // Starts over on `puzzle` (any puzzle within the limits; one whose clues fail check_clues() has
  // no solution).
  void start(const Puzzle& puzzle);

  // Searches on for about `work` units (a unit is about one line solved), and tells whether the
  // verdict is known. Called again, it goes on where it stopped.
  SearchState run(std::uint64_t work);

  // Once run() has said kDone: the verdict, and the solutions found (none; the one; or two
  // different ones for kMoreThanOneSolution). Every one of them satisfies every clue.
  Verdict verdict() const;
  std::span<const Grid> solutions() const;

  Progress progress() const;

 private:
  // The implementation's state.
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_SOLVER_H_
