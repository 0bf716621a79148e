/*
 * Builds the blocks of each line, from a puzzle or from a picture, and spreads what the lines
 * prove across the board until nothing new follows. LineLogic::start() loads a board and queues
 * all lines, set() adds a cell, and settle() works through the queue, passing each line's new
 * cells to the lines that cross it. The cells are held twice, by row in board_ and by column in
 * two arrays, and every change must reach both.
 */
#include "hint/line_logic.h"

#include <bit>

namespace kv::hint {
namespace {

// The runs of filled cells of a line of `length` cells (cell i in bit i) into `blocks`; their
// count. A line of 44 cells has at most 22 runs.
std::uint8_t runs_of(std::uint64_t cells, unsigned length,
                     std::array<std::uint8_t, solve::kMaxLineBlocks>& blocks) {
  std::uint8_t count = 0;
  std::uint8_t run = 0;
  // The step past the last cell closes a run that ends there: 110111 of length 6 gives blocks 3
  // and 2, an empty line none.
  for (unsigned i = 0; i <= length; ++i) {
    if (i < length && ((cells >> i) & 1) != 0) {
      ++run;
    } else if (run > 0) {
      blocks[count++] = run;
      run = 0;
    }
  }
  return count;
}

}  // namespace

unsigned known_cells(const Board& board, std::uint8_t rows) {
  unsigned count = 0;
  for (std::size_t r = 0; r < rows; ++r) count += std::popcount(board.filled[r] | board.empty[r]);
  return count;
}

// Entries past the new count keep their old values; of() cuts them off. `columns` must be set
// before this call, since it bounds the scan.
void LineClues::set_row_runs(std::size_t row, std::uint64_t cells) {
  count[row] = runs_of(cells, columns, blocks[row]);
}

void LineClues::set_column_runs(std::size_t column, std::uint64_t cells) {
  count[kMaxRows + column] = runs_of(cells, rows, blocks[kMaxRows + column]);
}

LineClues line_clues_of(const Puzzle& puzzle) {
  LineClues clues;
  clues.columns = puzzle.columns;
  clues.rows = puzzle.rows;
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    clues.count[r] = solve::blocks_of(puzzle.row_clues[r], clues.blocks[r]);
  }
  for (std::size_t c = 0; c < puzzle.columns; ++c) {
    clues.count[kMaxRows + c] =
        solve::blocks_of(puzzle.column_clues[c], clues.blocks[kMaxRows + c]);
  }
  return clues;
}

LineClues line_clues_of(const solve::Grid& grid, std::uint8_t columns, std::uint8_t rows) {
  LineClues clues;
  clues.columns = columns;
  clues.rows = rows;
  for (std::size_t r = 0; r < rows; ++r) clues.set_row_runs(r, grid.rows[r]);
  for (std::size_t c = 0; c < columns; ++c) {
    std::uint64_t cells = 0;
    for (std::size_t r = 0; r < rows; ++r) cells |= std::uint64_t{grid.filled(r, c)} << r;
    clues.set_column_runs(c, cells);
  }
  return clues;
}

// Only a pointer to `clues` is kept, so they must outlive the settling. lines_solved_ is not reset
// and adds up over several starts.
void LineLogic::start(const LineClues& clues, const Board& board) {
  clues_ = &clues;
  board_ = board;
  column_filled_.fill(0);
  column_empty_.fill(0);
  for (std::size_t r = 0; r < clues.rows; ++r) {
    // bits &= bits - 1 clears the lowest set bit: 10100 in row 3 sets bit 3 in columns 2 and 4.
    for (std::uint64_t bits = board.filled[r]; bits != 0; bits &= bits - 1) {
      column_filled_[std::countr_zero(bits)] |= std::uint64_t{1} << r;
    }
    for (std::uint64_t bits = board.empty[r]; bits != 0; bits &= bits - 1) {
      column_empty_[std::countr_zero(bits)] |= std::uint64_t{1} << r;
    }
  }
  // A settle() that failed may have left lines queued; they must not carry over.
  waiting_.clear();
  for (std::size_t r = 0; r < clues.rows; ++r) waiting_.push(r);
  for (std::size_t c = 0; c < clues.columns; ++c) waiting_.push(kMaxRows + c);
}

void LineLogic::set(std::size_t row, std::size_t column, bool is_filled) {
  board_.set(row, column, is_filled);
  (is_filled ? column_filled_ : column_empty_)[column] |= std::uint64_t{1} << row;
  waiting_.push(row);
  waiting_.push(kMaxRows + column);
}

// Ends because cells are only added, and a line is queued again only for a new cell.
bool LineLogic::settle() {
  while (!waiting_.empty()) {
    const std::size_t line = waiting_.pop();
    ++lines_solved_;
    const bool is_row = line < kMaxRows;
    const std::size_t index = is_row ? line : line - kMaxRows;
    const solve::LineCells known =
        is_row ? solve::LineCells{board_.filled[index], board_.empty[index]}
               : solve::LineCells{column_filled_[index], column_empty_[index]};
    solve::LineCells settled;
    if (!solve::solve_line(clues_->of(line), is_row ? clues_->columns : clues_->rows, known,
                           settled)) {
      return false;
    }
    // Known cells are masked out, so only the lines crossing a new cell are queued again.
    const std::uint64_t new_filled = settled.filled & ~known.filled;
    const std::uint64_t new_empty = settled.empty & ~known.empty;
    if ((new_filled | new_empty) == 0) continue;
    if (is_row) {
      board_.filled[index] |= new_filled;
      board_.empty[index] |= new_empty;
      for (std::uint64_t bits = new_filled | new_empty; bits != 0; bits &= bits - 1) {
        const auto column = static_cast<std::size_t>(std::countr_zero(bits));
        ((new_filled >> column & 1) != 0 ? column_filled_ : column_empty_)[column] |=
            std::uint64_t{1} << index;
        waiting_.push(kMaxRows + column);
      }
    } else {
      column_filled_[index] |= new_filled;
      column_empty_[index] |= new_empty;
      for (std::uint64_t bits = new_filled | new_empty; bits != 0; bits &= bits - 1) {
        const auto row = static_cast<std::size_t>(std::countr_zero(bits));
        board_.set(row, index, (new_filled >> row & 1) != 0);
        waiting_.push(row);
      }
    }
  }
  return true;
}

}  // namespace kv::hint
