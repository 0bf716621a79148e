/*
 * Carries a picture between grid words, file rows and clue numbers. Reading and writing go through
 * one row buffer, handing the grid's column c to the cell helpers as c + 1. For clues, a row's
 * word is used as it is and a column is first gathered into one.
 */
#include "puzzle/cell_grid.h"

#include <bit>
#include <span>

#include "puzzle/line_clues.h"

namespace kv {

unsigned known_cells(const KnownCells& cells, std::uint8_t rows) {
  unsigned count = 0;
  // Takes whole words, so a bit set beyond the picture's width would count too.
  for (std::size_t r = 0; r < rows; ++r) count += std::popcount(cells.filled[r] | cells.empty[r]);
  return count;
}

Puzzle clues_of(const Grid& grid, std::uint8_t columns, std::uint8_t rows) {
  Puzzle puzzle;
  puzzle.columns = columns;
  puzzle.rows = rows;
  for (std::size_t r = 0; r < rows; ++r) {
    RowClueList& list = puzzle.row_clues[r];
    list.count = runs_of(grid.rows[r], columns, list.clues);
  }
  for (std::size_t c = 0; c < columns; ++c) {
    ColumnClueList& list = puzzle.column_clues[c];
    list.count = runs_of(grid.column(c, rows), rows, list.clues);
  }
  return puzzle;
}

bool write_cell_grid(const Puzzle& puzzle, const Grid& grid, Output& file) {
  const std::size_t row_bytes = bytes_per_row(puzzle.columns);
  std::array<std::uint8_t, kMaxBytesPerRow> grid_row{};
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    // The buffer serves every row and only filled cells are drawn, so the previous row's cells
    // would otherwise stay.
    grid_row.fill(0);
    for (std::size_t c = 0; c < puzzle.columns; ++c) {
      if (grid.filled(r, c)) fill_cell(grid_row, c + 1);
    }
    if (!file.write(std::span<const std::uint8_t>(grid_row).first(row_bytes))) return false;
  }
  return true;
}

ReadStatus read_cell_grid(const Puzzle& puzzle, Input& file, Grid& grid) {
  const std::size_t row_bytes = bytes_per_row(puzzle.columns);
  std::array<std::uint8_t, kMaxBytesPerRow> grid_row{};
  // Also clears the cells outside the puzzle's size, which Grid's == compares.
  grid = {};
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    const ReadStatus status = file.read(std::span(grid_row).first(row_bytes));
    if (status != ReadStatus::kByte) {
      // An end at row 0 leaves no grid begun; at row 1 the grid is cut short, hence kError.
      return r == 0 && status == ReadStatus::kEnd ? ReadStatus::kEnd : ReadStatus::kError;
    }
    for (std::size_t c = 0; c < puzzle.columns; ++c) {
      grid.set(r, c, cell_is_filled(grid_row, c + 1));
    }
  }
  return ReadStatus::kByte;
}

}  // namespace kv
