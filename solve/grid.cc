#include "solve/grid.h"

#include <span>

namespace kv::solve {
namespace {

// The runs of filled cells along one line, as clue numbers; gives their count.
template <std::size_t Capacity, typename CellAt>
void runs_of(std::size_t length, CellAt cell_at, ClueList<Capacity>& list) {
  list = {};
  std::uint8_t run = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length && cell_at(i)) {
      ++run;
      continue;
    }
    if (run > 0) list.clues[list.count++] = run;
    run = 0;
  }
}

// Whether `made` (no zeros) equals `wanted` with its zeros passed over.
template <std::size_t Capacity>
bool same_blocks(const ClueList<Capacity>& made, const ClueList<Capacity>& wanted) {
  std::size_t next = 0;
  for (const std::uint8_t number : wanted.numbers()) {
    if (number == 0) continue;
    if (next == made.count || made.clues[next] != number) return false;
    ++next;
  }
  return next == made.count;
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

bool write_cell_grid(const Puzzle& puzzle, const Grid& grid, Output& file) {
  const std::size_t row_bytes = bytes_per_row(puzzle.columns);
  std::array<std::uint8_t, kMaxBytesPerRow> grid_row{};
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    grid_row.fill(0);
    for (std::size_t c = 0; c < puzzle.columns; ++c) {
      if (grid.filled(r, c)) fill_cell(grid_row, c + 1);
    }
    if (!file.write(std::span<const std::uint8_t>(grid_row).first(row_bytes))) return false;
  }
  return true;
}

}  // namespace kv::solve
