// The exact line solver: given the clue numbers of one row or column and the cells known so far,
// every cell that is the same in all placements of the blocks that agree with the known cells,
// or the news that no placement agrees at all.
//
// A line is no longer than the puzzle file's longest row or column (kMaxLineLength,
// puzzle/line_clues.h), so its cells are the bits of one word (cell i in bit i), and the
// feasibility tables over (position, block) are one word per block.
#ifndef KELVO_SOLVE_LINE_SOLVER_H_
#define KELVO_SOLVE_LINE_SOLVER_H_

#include <cstdint>
#include <span>

#include "puzzle/line_clues.h"

namespace kv::solve {

// Cells of one line as two bit words; a cell is in at most one of them.
struct LineCells {
  std::uint64_t filled = 0;
  std::uint64_t empty = 0;

  friend bool operator==(const LineCells&, const LineCells&) = default;
};

// Settles what `known` forces on a line of `length` cells whose blocks are `blocks` (no zeros):
// false when no placement agrees with `known`; otherwise `settled` holds every cell that is filled
// in all agreeing placements, and every one that is empty in all of them (`known` included).
bool solve_line(std::span<const std::uint8_t> blocks, unsigned length, LineCells known,
                LineCells& settled);

// Whether some placement of `blocks` agrees with `known`: the first half of solve_line(), for
// asking again and again with fewer cells known.
bool line_fits(std::span<const std::uint8_t> blocks, unsigned length, LineCells known);

}  // namespace kv::solve

#endif  // KELVO_SOLVE_LINE_SOLVER_H_
