#include "puzzle/line_clues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/picture.h"
#include "tests/support/worked_example.h"

namespace kv {
namespace {

// The filled cells of a line written as text, '#' filled: cell i in bit i.
std::uint64_t cells_of(const std::string& text) {
  std::uint64_t cells = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#') cells |= std::uint64_t{1} << i;
  }
  return cells;
}

std::vector<std::uint8_t> runs(std::uint64_t cells, std::size_t length) {
  std::array<std::uint8_t, kMaxLineBlocks> found{};
  const std::uint8_t count = runs_of(cells, length, found);
  return {found.begin(), found.begin() + count};
}

TEST(LineClues, RunsOfALine) {
  struct Case {
    std::string line;
    std::vector<std::uint8_t> runs;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"....", {}},
      {"####", {4}},
      {"#..##.#", {1, 2, 1}},
      {"..###", {3}},  // a run that ends with the line
      {std::string(kMaxLineLength, '#'), {kMaxLineLength}},
  };
  for (const Case& c : cases) EXPECT_EQ(runs(cells_of(c.line), c.line.size()), c.runs) << c.line;

  // The cells past the line's length are no part of it, however many of them are filled.
  EXPECT_EQ(runs(~std::uint64_t{0}, 3), (std::vector<std::uint8_t>{3}));
  EXPECT_EQ(runs(cells_of("#.#####"), 4), (std::vector<std::uint8_t>{1, 2}));

  // Alternate cells give the most runs a column can have: 22 in 44 cells, the room of a line.
  std::string alternate;
  for (std::size_t i = 0; i < kMaxRows; ++i) alternate += i % 2 == 0 ? '#' : '.';
  EXPECT_EQ(runs(cells_of(alternate), kMaxRows), std::vector<std::uint8_t>(kMaxColumnClues, 1));
}

TEST(LineClues, OfAPuzzleAndOfItsGridAreTheSame) {
  const Grid grid = test_kit::grid_of(test_kit::kWorkedCells);
  Puzzle puzzle = clues_of(grid, 4, 3);
  puzzle.row_clues[1] = {3, {0, 1, 0}};  // the zeros stand for no block: still the block 1
  const LineClues clues = line_clues_of(puzzle);
  EXPECT_EQ(clues.length(0), 4u);
  EXPECT_EQ(clues.length(kMaxRows), 3u);
  EXPECT_EQ(std::vector<std::uint8_t>(clues.of(1).begin(), clues.of(1).end()),
            std::vector<std::uint8_t>{1});
  EXPECT_EQ(clues, line_clues_of(grid, 4, 3));
}

TEST(LineClues, AreTheSameByTheirLinesAlone) {
  const Grid grid = test_kit::grid_of({"##.#", "#...", "####"});
  const LineClues made = line_clues_of(grid, 4, 3);

  // A row set to more runs and back to fewer leaves numbers past its count: no part of the clues.
  LineClues set_again = made;
  set_again.set_row_runs(1, cells_of("#.#."));
  EXPECT_NE(set_again, made);
  set_again.set_row_runs(1, grid.rows[1]);
  EXPECT_EQ(set_again.blocks[1][1], 1);
  EXPECT_EQ(set_again, made);

  // Another block, a column's runs and another size each make other clues.
  LineClues other = made;
  other.set_column_runs(3, cells_of("..#"));
  EXPECT_NE(other, made);
  other = made;
  other.blocks[2][0] = 3;
  EXPECT_NE(other, made);
  EXPECT_NE(line_clues_of(grid, 3, 3), made);
  EXPECT_NE(line_clues_of(grid, 4, 2), made);
}

}  // namespace
}  // namespace kv
