// The exact line solver: given the clue numbers of one row or column and the cells known so far,
// every cell that is the same in all placements of the blocks that agree with the known cells,
// or the news that no placement agrees at all.
//
// A line is no longer than the puzzle file's longest row or column, so its cells are the bits of
// one word (cell i in bit i), and the feasibility tables over (position, block) are one word per
// block.
#ifndef KELVO_SOLVE_LINE_SOLVER_H_
#define KELVO_SOLVE_LINE_SOLVER_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "puzzle/puzzle_format.h"

namespace kv::solve {

inline constexpr unsigned kMaxLineLength = std::max(kMaxColumns, kMaxRows);
inline constexpr unsigned kMaxLineBlocks = std::max(kMaxRowClues, kMaxColumnClues);
static_assert(kMaxLineLength <= 64, "a line's cells are the bits of one 64-bit word");

// The clue numbers of a line without its zeros, into `blocks`; their count. A clue list holds no
// more numbers than a line can have blocks, so every one of them fits.
template <std::size_t Capacity>
std::uint8_t blocks_of(const ClueList<Capacity>& list,
                       std::array<std::uint8_t, kMaxLineBlocks>& blocks) {
  static_assert(Capacity <= kMaxLineBlocks);
  std::uint8_t count = 0;
  for (const std::uint8_t number : list.numbers()) {
    if (number != 0) blocks[count++] = number;
  }
  return count;
}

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
