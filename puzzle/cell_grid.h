// A picture of cells held as one 64-bit word per row, column c (from 1) in bit c - 1, what is
// known of such a picture's cells, and the clues it makes. The puzzle file stores the same cells
// the other way round (column 1 is the most significant bit of a grid row's first byte);
// read_cell_grid() and write_cell_grid() turn one into the other.
#ifndef KELVO_PUZZLE_CELL_GRID_H_
#define KELVO_PUZZLE_CELL_GRID_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/stream.h"
#include "puzzle/puzzle_format.h"

namespace kv {

struct Grid {
  std::array<std::uint64_t, kMaxRows> rows{};

  // `row` and `column` count from 0.
  bool filled(std::size_t row, std::size_t column) const { return (rows[row] >> column) & 1; }
  void set(std::size_t row, std::size_t column, bool is_filled) {
    const std::uint64_t bit = std::uint64_t{1} << column;
    rows[row] = is_filled ? rows[row] | bit : rows[row] & ~bit;
  }
  // The cells of `column` in the first `rows` rows, row r in bit r.
  std::uint64_t column(std::size_t column, std::size_t rows) const {
    std::uint64_t cells = 0;
    for (std::size_t r = 0; r < rows; ++r) cells |= std::uint64_t{filled(r, column)} << r;
    return cells;
  }

  friend bool operator==(const Grid&, const Grid&) = default;
};

// The cells of a picture known so far, by row as in Grid: those known to be filled and those
// known to be empty. A cell is in at most one of the two; every other cell is open.
struct KnownCells {
  std::array<std::uint64_t, kMaxRows> filled{};
  std::array<std::uint64_t, kMaxRows> empty{};

  // `row` and `column` count from 0.
  bool known(std::size_t row, std::size_t column) const {
    return ((filled[row] | empty[row]) >> column & 1) != 0;
  }
  void set(std::size_t row, std::size_t column, bool is_filled) {
    (is_filled ? filled : empty)[row] |= std::uint64_t{1} << column;
  }
  friend bool operator==(const KnownCells&, const KnownCells&) = default;
};

// The number of cells known in the first `rows` rows.
unsigned known_cells(const KnownCells& cells, std::uint8_t rows);

// The puzzle whose clues are the runs of filled cells of `grid`'s first `columns` x `rows` cells.
// A row of 40 cells has at most 20 runs and a column of 44 at most 22, so every grid's clues fit
// the tables. An empty line gets no clue number at all.
Puzzle clues_of(const Grid& grid, std::uint8_t columns, std::uint8_t rows);

// Writes `grid` as one cell grid of `puzzle`'s size (its grid rows, top row first); the bits of a
// last byte beyond the width are 0. False when a write failed.
bool write_cell_grid(const Puzzle& puzzle, const Grid& grid, Output& file);

// Reads one whole cell grid of `puzzle`'s size into `grid`; the bits beyond the width are passed
// over. kEnd when the file ends before the grid's first byte, kError when it ends or fails inside
// the grid or fails before it, kByte when the grid was read whole.
ReadStatus read_cell_grid(const Puzzle& puzzle, Input& file, Grid& grid);

}  // namespace kv

#endif  // KELVO_PUZZLE_CELL_GRID_H_
