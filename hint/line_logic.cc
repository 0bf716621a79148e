/*
 * Settles cells by solving queued lines until the queue is empty. The board is held twice, by row
 * in board_ and by column in the column words, and each newly settled cell goes into both and
 * queues the line that crosses it. start() must come first, as it builds the column words and
 * queues every line.
 */
#include "hint/line_logic.h"

#include <bit>

namespace kv::hint {
void LineLogic::start(const LineClues& clues, const KnownCells& board) {
  // Only the address is kept, so `clues` must outlive the settling; the board is copied.
  clues_ = &clues;
  board_ = board;
  column_filled_.fill(0);
  column_empty_.fill(0);
  for (std::size_t r = 0; r < clues.rows; ++r) {
    // Each step clears the lowest set bit, so 0b1010 visits columns 1 and 3.
    for (std::uint64_t bits = board.filled[r]; bits != 0; bits &= bits - 1) {
      column_filled_[std::countr_zero(bits)] |= std::uint64_t{1} << r;
    }
    for (std::uint64_t bits = board.empty[r]; bits != 0; bits &= bits - 1) {
      column_empty_[std::countr_zero(bits)] |= std::uint64_t{1} << r;
    }
  }
  waiting_.clear();
  for (std::size_t r = 0; r < clues.rows; ++r) waiting_.push(r);
  for (std::size_t c = 0; c < clues.columns; ++c) waiting_.push(kMaxRows + c);
}

void LineLogic::set(std::size_t row, std::size_t column, bool is_filled) {
  // Bits are only added to the column words, so the cell should still be unknown.
  board_.set(row, column, is_filled);
  (is_filled ? column_filled_ : column_empty_)[column] |= std::uint64_t{1} << row;
  waiting_.push(row);
  waiting_.push(kMaxRows + column);
}

bool LineLogic::settle() {
  while (!waiting_.empty()) {
    const std::size_t line = waiting_.pop();
    ++lines_solved_;
    const bool is_row = line < kMaxRows;
    // Rows and columns share one numbering: line kMaxRows + 2 is column 2.
    const std::size_t index = is_row ? line : line - kMaxRows;
    const solve::LineCells known =
        is_row ? solve::LineCells{board_.filled[index], board_.empty[index]}
               : solve::LineCells{column_filled_[index], column_empty_[index]};
    solve::LineCells settled;
    if (!solve::solve_line(clues_->of(line), clues_->length(line), known, settled)) return false;
    const std::uint64_t new_filled = settled.filled & ~known.filled;
    const std::uint64_t new_empty = settled.empty & ~known.empty;
    // Lines are queued only for new cells, which are finite in number, so the loop ends.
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
