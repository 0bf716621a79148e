// A plain reference for puzzles up to about 15 x 15, written for clarity, not speed: line logic
// with the plain line solver until nothing changes, then backtracking over the cells (the first
// unknown cell filled, then empty), with no learning at all. It tells how many solutions there are
// (none, one, or two and more) and whether line logic alone settles the puzzle, within a bound on
// the guesses it makes.
#ifndef KELVO_TESTS_SUPPORT_MEDIUM_REFERENCE_H_
#define KELVO_TESTS_SUPPORT_MEDIUM_REFERENCE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "puzzle/puzzle_format.h"
#include "solve/grid.h"
#include "solve/plain_line_solver.h"
#include "tests/support/reference_solver.h"

namespace kv::test_kit {

struct MediumAnswer {
  bool decided = false;            // false when the bound on guesses ran out first
  std::size_t solutions = 0;       // 0, 1, or `wanted` (2) for that many and more
  bool line_by_line = false;       // line logic alone settles every cell
  std::vector<solve::Grid> grids;  // the solutions found, `wanted` at most
};

class MediumReference {
 public:
  explicit MediumReference(const Puzzle& puzzle) : puzzle_(puzzle) {
    const std::size_t columns = puzzle.columns;
    for (std::size_t r = 0; r < puzzle.rows; ++r) {
      Line line{blocks_of(puzzle.row_clues[r]), {}};
      for (std::size_t c = 0; c < columns; ++c) line.cells.push_back(r * columns + c);
      lines_.push_back(line);
    }
    for (std::size_t c = 0; c < columns; ++c) {
      Line line{blocks_of(puzzle.column_clues[c]), {}};
      for (std::size_t r = 0; r < puzzle.rows; ++r) line.cells.push_back(r * columns + c);
      lines_.push_back(line);
    }
  }

  // Stops at the `wanted`th solution: two tell the verdict, more list the solutions.
  MediumAnswer solve(std::uint64_t max_guesses, std::size_t wanted = 2) {
    MediumAnswer answer;
    wanted_ = wanted;
    guesses_left_ = max_guesses;
    std::vector<std::uint8_t> cells(std::size_t{puzzle_.columns} * puzzle_.rows,
                                    solve::kPlainUnknown);
    if (!settle_lines(cells)) {
      answer.decided = true;
      return answer;
    }
    answer.line_by_line = is_settled(cells);
    answer.decided = search(cells, answer);
    return answer;
  }

 private:
  struct Line {
    std::vector<std::uint8_t> blocks;
    std::vector<std::size_t> cells;
  };

  static bool is_settled(const std::vector<std::uint8_t>& cells) {
    for (const std::uint8_t cell : cells) {
      if (cell == solve::kPlainUnknown) return false;
    }
    return true;
  }

  // Every line solved again and again until none changes; false when one has no placement.
  bool settle_lines(std::vector<std::uint8_t>& cells) const {
    for (bool changed = true; changed;) {
      changed = false;
      for (const Line& line : lines_) {
        // The line's cells in a table of their own, not a list: the lines are solved millions of
        // times a puzzle, and a sanitizer's quarantine would hold on to every small list freed.
        std::array<std::uint8_t, solve::kPlainMaxLength> table;
        const std::span<std::uint8_t> values = std::span(table).first(line.cells.size());
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = cells[line.cells[i]];
        if (!solve::plain_settle_line(line.blocks, values)) return false;
        for (std::size_t i = 0; i < values.size(); ++i) {
          changed |= cells[line.cells[i]] != values[i];
          cells[line.cells[i]] = values[i];
        }
      }
    }
    return true;
  }

  // Settled cells are a solution: line logic has checked every line against its clues. False
  // when the guesses ran out.
  bool search(const std::vector<std::uint8_t>& cells, MediumAnswer& answer) {
    std::size_t open = 0;
    while (open < cells.size() && cells[open] != solve::kPlainUnknown) ++open;
    if (open == cells.size()) {
      solve::Grid grid;
      for (std::size_t cell = 0; cell < cells.size(); ++cell) {
        grid.set(cell / puzzle_.columns, cell % puzzle_.columns,
                 cells[cell] == solve::kPlainFilled);
      }
      answer.grids.push_back(grid);
      ++answer.solutions;
      return true;
    }
    for (const std::uint8_t value : {solve::kPlainFilled, solve::kPlainEmpty}) {
      if (guesses_left_-- == 0) return false;
      std::vector<std::uint8_t> guessed = cells;
      guessed[open] = value;
      if (settle_lines(guessed) && !search(guessed, answer)) return false;
      if (answer.solutions == wanted_) return true;
    }
    return true;
  }

  Puzzle puzzle_;
  std::vector<Line> lines_;
  std::uint64_t guesses_left_ = 0;
  std::size_t wanted_ = 2;
};

}  // namespace kv::test_kit

#endif  // KELVO_TESTS_SUPPORT_MEDIUM_REFERENCE_H_
