// Line logic on its own: every row and column solved by the exact line solver, again and again,
// until none settles anything more. It is what a person solving line by line can do, and what the
// look-ahead and the trial of a changed picture run over and over, so it starts from any cells
// already known and solves only the lines that news reached.
#ifndef KELVO_HINT_LINE_LOGIC_H_
#define KELVO_HINT_LINE_LOGIC_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "puzzle/cell_grid.h"
#include "puzzle/line_clues.h"
#include "solve/line_queue.h"
#include "solve/line_solver.h"

namespace kv::hint {

// Runs line logic over a board: the known cells of a picture (puzzle/cell_grid.h), settled by the
// line clues of puzzle/line_clues.h. Large only by its board and queue, so one lives on the stack.
class LineLogic {
 public:
  // Starts on `clues` from `board`, every line waiting to be solved.
  void start(const LineClues& clues, const KnownCells& board);
  // Sets one cell, and makes its row and its column wait to be solved.
  void set(std::size_t row, std::size_t column, bool is_filled);
  // Solves waiting lines until none settles anything more; false when some line has no placement
  // that agrees with the known cells (the board is then left part-way).
  bool settle();

  const KnownCells& board() const { return board_; }
  // Line solutions so far, the unit of the work.
  std::uint64_t lines_solved() const { return lines_solved_; }

 private:
  const LineClues* clues_ = nullptr;
  KnownCells board_;
  // The same cells by column: bit r of a column word is row r.
  std::array<std::uint64_t, kMaxColumns> column_filled_{};
  std::array<std::uint64_t, kMaxColumns> column_empty_{};
  solve::LineQueue<kMaxLines> waiting_;
  std::uint64_t lines_solved_ = 0;
};

}  // namespace kv::hint

#endif  // KELVO_HINT_LINE_LOGIC_H_
