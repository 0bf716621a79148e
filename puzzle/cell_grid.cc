/*
 * Derives clues from a picture and moves its cells to and from a byte stream. One run scanner
 * serves rows and columns alike, since it sees a line only through a callback. Writing and reading
 * go through a buffer of one grid row and stop at the first row that fails.
 */
#include "puzzle/cell_grid.h"

#include <span>

namespace kv {
namespace {

// The runs of filled cells along one line, as clue numbers.
template <std::size_t Capacity, typename CellAt>
void runs_of(std::size_t length, CellAt cell_at, ClueList<Capacity>& list) {
  list = {};
  std::uint8_t run = 0;
  // The extra step at i == length acts as an empty cell and closes a run that touches the line's
  // end: 1101 gives 2, then 1. The bound is tested first, so cell_at never sees that index.
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length && cell_at(i)) {
      ++run;
      continue;
    }
    if (run > 0) list.clues[list.count++] = run;
    run = 0;
  }
}

}  // namespace

Puzzle clues_of(const Grid& grid, std::uint8_t columns, std::uint8_t rows) {
  Puzzle puzzle;
  puzzle.columns = columns;
  puzzle.rows = rows;
  for (std::size_t r = 0; r < rows; ++r) {
    runs_of(
        columns, [&](std::size_t c) { return grid.filled(r, c); }, puzzle.row_clues[r]);
  }
  for (std::size_t c = 0; c < columns; ++c) {
    runs_of(
        rows, [&](std::size_t r) { return grid.filled(r, c); }, puzzle.column_clues[c]);
  }
  return puzzle;
}

bool write_cell_grid(const Puzzle& puzzle, const Grid& grid, Output& file) {
  const std::size_t row_bytes = bytes_per_row(puzzle.columns);
  std::array<std::uint8_t, kMaxBytesPerRow> grid_row{};
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    // The buffer is reused, so the previous row's cells must be cleared first.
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
  // Cells outside the puzzle's size end up empty, which matters because == compares whole rows.
  grid = {};
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    const ReadStatus status = file.read(std::span(grid_row).first(row_bytes));
    if (status != ReadStatus::kByte) {
      return r == 0 && status == ReadStatus::kEnd ? ReadStatus::kEnd : ReadStatus::kError;
    }
    for (std::size_t c = 0; c < puzzle.columns; ++c) {
      grid.set(r, c, cell_is_filled(grid_row, c + 1));
    }
  }
  return ReadStatus::kByte;
}

}  // namespace kv
