/*
 * Brings clue numbers and pictures into one form, the blocks of each line, so that operator== can
 * tell whether a picture makes a puzzle's clues. Clue numbers pass through blocks_of(), cells
 * through runs_of(). Column entries start at kMaxRows, whatever the puzzle's height.
 */
#include "puzzle/line_clues.h"

namespace kv {

std::uint8_t runs_of(std::uint64_t cells, std::size_t length, std::span<std::uint8_t> runs) {
  std::uint8_t count = 0;
  std::uint8_t run = 0;
  // The step past the last cell closes a run that reaches it: binary 1011 with length 4 stores 2
  // at i = 2 and 1 at i = 4.
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length && ((cells >> i) & 1) != 0) {
      ++run;
    } else if (run > 0) {
      runs[count++] = run;
      run = 0;
    }
  }
  return count;
}

void LineClues::set_row_runs(std::size_t row, std::uint64_t cells) {
  count[row] = runs_of(cells, columns, blocks[row]);
}

void LineClues::set_column_runs(std::size_t column, std::uint64_t cells) {
  count[kMaxRows + column] = runs_of(cells, rows, blocks[kMaxRows + column]);
}

bool operator==(const LineClues& one, const LineClues& other) {
  if (one.columns != other.columns || one.rows != other.rows) return false;
  for (std::size_t r = 0; r < one.rows; ++r) {
    if (!std::ranges::equal(one.of(r), other.of(r))) return false;
  }
  for (std::size_t c = 0; c < one.columns; ++c) {
    if (!std::ranges::equal(one.of(kMaxRows + c), other.of(kMaxRows + c))) return false;
  }
  return true;
}

LineClues line_clues_of(const Puzzle& puzzle) {
  LineClues clues;
  clues.columns = puzzle.columns;
  clues.rows = puzzle.rows;
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    clues.count[r] = blocks_of(puzzle.row_clues[r], clues.blocks[r]);
  }
  for (std::size_t c = 0; c < puzzle.columns; ++c) {
    clues.count[kMaxRows + c] = blocks_of(puzzle.column_clues[c], clues.blocks[kMaxRows + c]);
  }
  return clues;
}

LineClues line_clues_of(const Grid& grid, std::uint8_t columns, std::uint8_t rows) {
  LineClues clues;
  // The size must be set before the lines: the setters take their length from it, and with 0 would
  // find no runs.
  clues.columns = columns;
  clues.rows = rows;
  for (std::size_t r = 0; r < rows; ++r) clues.set_row_runs(r, grid.rows[r]);
  for (std::size_t c = 0; c < columns; ++c) clues.set_column_runs(c, grid.column(c, rows));
  return clues;
}

}  // namespace kv
