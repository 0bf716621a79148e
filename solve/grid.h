// A solution as the solver holds it: the puzzle format's Grid, one 64-bit word per row, and the
// test of a grid against a puzzle's clues.
#ifndef KELVO_SOLVE_GRID_H_
#define KELVO_SOLVE_GRID_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/stream.h"
#include "puzzle/cell_grid.h"
#include "puzzle/puzzle_format.h"

namespace kv::solve {

// The grid and the clues it makes are the puzzle format's own, shared with kv_convert.
using kv::clues_of;
using kv::Grid;
using kv::write_cell_grid;

// Whether `grid` makes exactly the clues of `puzzle`: the runs of each line are its blocks. A clue
// number 0 stands for no block, so it is passed over wherever it stands.
bool grid_satisfies(const Puzzle& puzzle, const Grid& grid);

// The bits of a row (cell c in bit c) that are cells of a puzzle `columns` wide.
inline std::uint64_t row_mask(unsigned columns) {
  return columns == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << columns) - 1;
}

// Takes out of `cells` those where `a` and `b` differ: with `a` and `b` two solutions, the cells
// still thought the same in every solution.
inline void keep_where_same(Grid& cells, const Grid& a, const Grid& b) {
  for (std::size_t r = 0; r < kMaxRows; ++r) cells.rows[r] &= ~(a.rows[r] ^ b.rows[r]);
}

}  // namespace kv::solve

#endif  // KELVO_SOLVE_GRID_H_
