// A puzzle's clues line by line, as the line solvers take them: the blocks of each row and
// column (its clue numbers without the zeros), and the runs of filled cells that make blocks out
// of a picture. Lines are numbered rows first, row r being line r, then columns, column c being
// line kMaxRows + c, so that a line's number does not depend on the puzzle's size.
#ifndef KELVO_PUZZLE_LINE_CLUES_H_
#define KELVO_PUZZLE_LINE_CLUES_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "puzzle/cell_grid.h"
#include "puzzle/puzzle_format.h"

namespace kv {

inline constexpr std::size_t kMaxLines = kMaxRows + kMaxColumns;
inline constexpr unsigned kMaxLineLength = std::max(kMaxColumns, kMaxRows);
inline constexpr unsigned kMaxLineBlocks = std::max(kMaxRowClues, kMaxColumnClues);
static_assert(kMaxLineLength <= 64, "a line's cells are the bits of one 64-bit word");

// The blocks of one line's clue numbers, the zeros left out, into `blocks`; their count. A clue
// list holds no more numbers than a line can have blocks, so every one of them fits.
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

// The runs of filled cells of a line of `length` cells (cell i in bit i of `cells`, the bits
// beyond it passed over) into `runs`; their count. A line of n cells has at most (n + 1) / 2
// runs, and `runs` must have room for them: 20 for a row of 40 cells, 22 for a column of 44.
std::uint8_t runs_of(std::uint64_t cells, std::size_t length, std::span<std::uint8_t> runs);

struct LineClues {
  std::uint8_t columns = 0;
  std::uint8_t rows = 0;
  std::array<std::array<std::uint8_t, kMaxLineBlocks>, kMaxLines> blocks{};
  std::array<std::uint8_t, kMaxLines> count{};

  std::span<const std::uint8_t> of(std::size_t line) const {
    return std::span(blocks[line]).first(count[line]);
  }
  // The cells of a line: a row is as long as the puzzle is wide, a column as it is high.
  unsigned length(std::size_t line) const { return line < kMaxRows ? columns : rows; }
  // Sets the blocks of one row (or column) to the runs of the filled cells of `cells`.
  void set_row_runs(std::size_t row, std::uint64_t cells);
  void set_column_runs(std::size_t column, std::uint64_t cells);

  // The same size and the same blocks on each of its lines; what stands past a line's count, left
  // by a line set again to fewer runs, is no part of it.
  friend bool operator==(const LineClues& one, const LineClues& other);
};

// The line clues of `puzzle`. Its lines hold no more numbers than the format allows, so their
// blocks fit the tables.
LineClues line_clues_of(const Puzzle& puzzle);
// The line clues that `grid`'s first `columns` x `rows` cells make.
LineClues line_clues_of(const Grid& grid, std::uint8_t columns, std::uint8_t rows);

}  // namespace kv

#endif  // KELVO_PUZZLE_LINE_CLUES_H_
