/*
 * Tests a grid by deriving its clues and comparing them with the puzzle's.
 */
#include "solve/grid.h"

#include "puzzle/line_clues.h"

namespace kv::solve {

bool grid_satisfies(const Puzzle& puzzle, const Grid& grid) {
  return line_clues_of(grid, puzzle.columns, puzzle.rows) == line_clues_of(puzzle);
}

}  // namespace kv::solve
