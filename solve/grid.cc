/*
 * Tests a grid backwards: the clues its cells make are compared with the puzzle's, list by list,
 * up to the first difference.
 */
#include "solve/grid.h"

#include <span>

namespace kv::solve {
namespace {

// Whether `made` (no zeros) equals `wanted` with its zeros passed over.
template <std::size_t Capacity>
bool same_blocks(const ClueList<Capacity>& made, const ClueList<Capacity>& wanted) {
  std::size_t next = 0;
  for (const std::uint8_t number : wanted.numbers()) {
    if (number == 0) continue;
    if (next == made.count || made.clues[next] != number) return false;
    ++next;
  }
  // Blocks left over in `made` also fail: wanted 3 0 against made 3 2 ends with `next` at 1, not
  // 2.
  return next == made.count;
}

}  // namespace

bool grid_satisfies(const Puzzle& puzzle, const Grid& grid) {
  const Puzzle made = clues_of(grid, puzzle.columns, puzzle.rows);
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    if (!same_blocks(made.row_clues[r], puzzle.row_clues[r])) return false;
  }
  for (std::size_t c = 0; c < puzzle.columns; ++c) {
    if (!same_blocks(made.column_clues[c], puzzle.column_clues[c])) return false;
  }
  return true;
}

}  // namespace kv::solve
