// Line logic on its own: every row and column solved by the exact line solver, again and again,
// until none settles anything more. It is what a person solving line by line can do, and what the
// look-ahead and the trial of a changed picture run over and over, so it starts from any cells
// already known and solves only the lines that news reached.
#ifndef KELVO_HINT_LINE_LOGIC_H_
#define KELVO_HINT_LINE_LOGIC_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "puzzle/puzzle_format.h"
#include "solve/grid.h"
#include "solve/line_queue.h"
#include "solve/line_solver.h"

namespace kv::hint {

// The cells known so far, by row: column c (from 0) in bit c.
struct Board {
  std::array<std::uint64_t, kMaxRows> filled{};
  std::array<std::uint64_t, kMaxRows> empty{};

  bool known(std::size_t row, std::size_t column) const {
    return ((filled[row] | empty[row]) >> column & 1) != 0;
  }
  void set(std::size_t row, std::size_t column, bool is_filled) {
    (is_filled ? filled : empty)[row] |= std::uint64_t{1} << column;
  }
  friend bool operator==(const Board&, const Board&) = default;
};

// The number of known cells of a board for a puzzle of `rows` rows.
unsigned known_cells(const Board& board, std::uint8_t rows);

// The blocks of every line of a puzzle, without the zeros: rows first, then columns at kMaxRows.
struct LineClues {
  static constexpr std::size_t kLines = kMaxRows + kMaxColumns;
  std::uint8_t columns = 0;
  std::uint8_t rows = 0;
  std::array<std::array<std::uint8_t, solve::kMaxLineBlocks>, kLines> blocks{};
  std::array<std::uint8_t, kLines> count{};

  std::span<const std::uint8_t> of(std::size_t line) const {
    return std::span(blocks[line]).first(count[line]);
  }
  // Sets the blocks of one row (or column) to the runs of the filled cells of `cells`.
  void set_row_runs(std::size_t row, std::uint64_t cells);
  void set_column_runs(std::size_t column, std::uint64_t cells);
};

// The line clues of `puzzle`. Its lines must fit (check_clues()), so the blocks fit the tables.
LineClues line_clues_of(const Puzzle& puzzle);
// The line clues that `grid`'s first `columns` x `rows` cells make.
LineClues line_clues_of(const solve::Grid& grid, std::uint8_t columns, std::uint8_t rows);

// Runs line logic over a board. Large only by its board and queue, so one lives on the stack.
class LineLogic {
 public:
  // Starts on `clues` from `board`, every line waiting to be solved.
  void start(const LineClues& clues, const Board& board);
  // Sets one cell, and makes its row and its column wait to be solved.
  void set(std::size_t row, std::size_t column, bool is_filled);
  // Solves waiting lines until none settles anything more; false when some line has no placement
  // that agrees with the known cells (the board is then left part-way).
  bool settle();

  const Board& board() const { return board_; }
  // Line solutions so far, the unit of the work.
  std::uint64_t lines_solved() const { return lines_solved_; }

 private:
  static constexpr std::size_t kLines = LineClues::kLines;

  const LineClues* clues_ = nullptr;
  Board board_;
  // The same cells by column: bit r of a column word is row r.
  std::array<std::uint64_t, kMaxColumns> column_filled_{};
  std::array<std::uint64_t, kMaxColumns> column_empty_{};
  solve::LineQueue<kLines> waiting_;
  std::uint64_t lines_solved_ = 0;
};

}  // namespace kv::hint

#endif  // KELVO_HINT_LINE_LOGIC_H_
