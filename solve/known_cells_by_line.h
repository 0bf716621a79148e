// The known cells as bits by line, the filled and the empty ones, and those known at level 0 (for
// good): what the line solver is given of a line is one word of each. Kept by row and by column
// in step, where puzzle/cell_grid.h's KnownCells, a picture's known cells, keeps rows alone.
#ifndef KELVO_SOLVE_KNOWN_CELLS_BY_LINE_H_
#define KELVO_SOLVE_KNOWN_CELLS_BY_LINE_H_

#include <cstdint>

#include "puzzle/puzzle_format.h"
#include "solve/cell_bits.h"
#include "solve/line_solver.h"

namespace kv::solve {

class KnownCellsByLine {
 public:
  void start() { filled_ = empty_ = fixed_ = CellBits{}; }

  void add(std::uint32_t row, std::uint32_t column, bool filled, bool for_good) {
    (filled ? filled_ : empty_).add(row, column);
    if (for_good) fixed_.add(row, column);
  }
  // A cell not known for good.
  void remove(std::uint32_t row, std::uint32_t column) {
    filled_.remove(row, column);
    empty_.remove(row, column);
  }

  // Line `line`, rows first (puzzle/line_clues.h's numbering).
  LineCells line(std::uint32_t line) const {
    if (line < kMaxRows) return {filled_.by_row[line], empty_.by_row[line]};
    return {filled_.by_column[line - kMaxRows], empty_.by_column[line - kMaxRows]};
  }
  std::uint64_t filled_in_row(std::uint32_t row) const { return filled_.by_row[row]; }
  const CellBits& fixed() const { return fixed_; }

 private:
  CellBits filled_;
  CellBits empty_;
  CellBits fixed_;
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_KNOWN_CELLS_BY_LINE_H_
