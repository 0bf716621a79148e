/*
 * Checks the step from a grid to its clues, the bytes written for both, and the test of a grid
 * against clues. The worked example is compared with known bytes, then clues and cells are changed
 * to see grid_satisfies refuse them. The largest grid and random ones follow.
 */
#include "solve/grid.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_stream.h"
#include "tests/support/picture.h"
#include "tests/support/random_puzzle.h"
#include "tests/support/worked_example.h"

namespace kv::solve {
namespace {

Grid worked_grid() { return test_kit::grid_of(test_kit::kWorkedCells); }

TEST(Grid, WorkedExampleCluesAndCellGridBytes) {
  const Puzzle puzzle = clues_of(worked_grid(), 4, 3);
  test_kit::MemoryOutput clue_bytes;
  ASSERT_TRUE(write_clues(puzzle, clue_bytes));
  EXPECT_EQ(clue_bytes.bytes(), test_kit::kWorkedClues);
  test_kit::MemoryOutput grid_bytes;
  ASSERT_TRUE(write_cell_grid(puzzle, worked_grid(), grid_bytes));
  EXPECT_EQ(grid_bytes.bytes(), test_kit::kWorkedGrid);
  EXPECT_TRUE(grid_satisfies(puzzle, worked_grid()));
}

TEST(Grid, SatisfiesPassesOverZerosAndRejectsOtherBlocks) {
  Puzzle puzzle = clues_of(worked_grid(), 4, 3);
  puzzle.row_clues[1] = {3, {0, 1, 0}};  // "0 1 0" is the block 1
  EXPECT_TRUE(grid_satisfies(puzzle, worked_grid()));
  // Row 1 has a single run of 1, so a block of 2 must fail.
  puzzle.row_clues[1] = {1, {2}};
  EXPECT_FALSE(grid_satisfies(puzzle, worked_grid()));
  Grid other = worked_grid();
  // One more filled cell gives that row a second run, which its clues don't allow.
  other.set(1, 3, true);
  EXPECT_FALSE(grid_satisfies(clues_of(worked_grid(), 4, 3), other));
}

TEST(Grid, WidestAndTallestGridsKeepEveryCell) {
  // Alternate cells give the most runs a line can have: 20 in a row of 40, 22 in a column of 44.
  Grid checkered;
  for (std::size_t r = 0; r < kMaxRows; ++r) {
    for (std::size_t c = 0; c < kMaxColumns; ++c) checkered.set(r, c, (r + c) % 2 == 0);
  }
  const Puzzle puzzle = clues_of(checkered, kMaxColumns, kMaxRows);
  EXPECT_EQ(puzzle.row_clues[0].count, kMaxRowClues);
  EXPECT_EQ(puzzle.column_clues[0].count, kMaxColumnClues);
  EXPECT_TRUE(grid_satisfies(puzzle, checkered));
  test_kit::MemoryOutput grid_bytes;
  ASSERT_TRUE(write_cell_grid(puzzle, checkered, grid_bytes));
  // 40 cells pack into 5 bytes a row. The first cell takes the highest bit, so alternate cells
  // starting with a filled one give 0xAA.
  EXPECT_EQ(grid_bytes.bytes().size(), kMaxRows * 5);
  EXPECT_EQ(grid_bytes.bytes().substr(0, 5), std::string(5, '\xAA'));
}

TEST(Grid, RandomPuzzlesAreTheCluesOfTheirGrids) {
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    const auto made = test_kit::random_puzzle(seed, 1 + seed % 40, 1 + seed % 44, 500);
    EXPECT_TRUE(grid_satisfies(made.puzzle, made.grid)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace kv::solve
