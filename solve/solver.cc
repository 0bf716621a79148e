// The clues checked before any search, and what a search tells of where it stands.
#include "solve/solver.h"

namespace kv::solve {
namespace {

// A line reason holds any line and any trail limit (types.h).
static_assert(kMaxLines <= std::uint32_t{1} << Reason::kLineBits);
static_assert(kMaxCells < std::uint32_t{1} << Reason::kTrailLimitBits);

// Whether `blocks` (with their zeros) fit in `length` cells with one gap between each two.
template <std::size_t Capacity>
bool fits(const ClueList<Capacity>& list, unsigned length, unsigned& cells) {
  unsigned needed = 0;
  unsigned blocks = 0;
  for (const std::uint8_t number : list.numbers()) {
    if (number == 0) continue;
    needed += number + (blocks > 0);
    cells += number;
    ++blocks;
  }
  return needed <= length;
}

}  // namespace

ClueCheck check_clues(const Puzzle& puzzle) {
  ClueCheck check;
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    check.row_does_not_fit[r] = !fits(puzzle.row_clues[r], puzzle.columns, check.row_cells);
    check.some_line_does_not_fit |= check.row_does_not_fit[r];
  }
  for (std::size_t c = 0; c < puzzle.columns; ++c) {
    check.column_does_not_fit[c] = !fits(puzzle.column_clues[c], puzzle.rows, check.column_cells);
    check.some_line_does_not_fit |= check.column_does_not_fit[c];
  }
  return check;
}

Verdict Solver::verdict() const { return search_.verdict; }

std::span<const Grid> Solver::solutions() const {
  return std::span(solutions_).first(search_.solution_count);
}

Progress Solver::progress() const {
  return Progress{trail_.size(), cells_, search_.guesses, search_.conflicts};
}

Statistics Solver::statistics() const { return search_.statistics; }

}  // namespace kv::solve
