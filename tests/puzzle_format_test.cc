/*
 * Checks the clue format and the grid bits on memory streams. A file holds the width, the height,
 * one list per row and then one per column, each list a count byte followed by that many numbers.
 * The writing and reading tests meet in the worked example, whose bytes are compared whole, cut
 * short, or changed at one offset to hit a limit. The later tests cover the grid's packed rows,
 * where columns count from 1 and start at a byte's highest bit.
 */
#include "puzzle/puzzle_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "tests/support/memory_stream.h"
#include "tests/support/worked_example.h"

namespace kv {
namespace {

using test_kit::cut_at;
using test_kit::kWorkedClues;
using test_kit::MemoryInput;
using test_kit::MemoryOutput;
using test_kit::with_byte;
using test_kit::worked_puzzle;

// Compares just the lists within the two sizes, so whatever the arrays hold beyond the last row or
// column does not count as a difference.
bool same_clues(const Puzzle& a, const Puzzle& b) {
  if (a.columns != b.columns || a.rows != b.rows) return false;
  for (std::size_t r = 0; r < a.rows; ++r) {
    if (!std::ranges::equal(a.row_clues[r].numbers(), b.row_clues[r].numbers())) return false;
  }
  for (std::size_t c = 0; c < a.columns; ++c) {
    if (!std::ranges::equal(a.column_clues[c].numbers(), b.column_clues[c].numbers())) {
      return false;
    }
  }
  return true;
}

TEST(PuzzleFormat, WritesTheWorkedExampleByteForByte) {
  MemoryOutput out;
  ASSERT_TRUE(write_clues(worked_puzzle(), out));
  EXPECT_EQ(out.bytes(), kWorkedClues);
}

TEST(PuzzleFormat, ReadsBackWhatItWrites) {
  Puzzle largest;
  largest.columns = kMaxColumns;
  largest.rows = kMaxRows;
  // The counts run through the whole range from 0 to the limit: with 20 numbers at most, rows 0 to
  // 20 get 0 to 20 numbers and row 21 starts again at 0.
  for (std::size_t r = 0; r < kMaxRows; ++r) {
    largest.row_clues[r].count = static_cast<std::uint8_t>(r % (kMaxRowClues + 1));
    for (std::size_t i = 0; i < kMaxRowClues; ++i) largest.row_clues[r].clues[i] = 255 - i;
  }
  for (std::size_t c = 0; c < kMaxColumns; ++c) {
    largest.column_clues[c].count = static_cast<std::uint8_t>(c % (kMaxColumnClues + 1));
    // The largest value is 21 * 11 = 231, which still fits a byte. The first is 0, so a zero clue
    // makes the trip too.
    for (std::size_t i = 0; i < kMaxColumnClues; ++i) largest.column_clues[c].clues[i] = i * 11;
  }
  for (const Puzzle& puzzle : {worked_puzzle(), largest, Puzzle{}}) {
    MemoryOutput out;
    ASSERT_TRUE(write_clues(puzzle, out));
    MemoryInput in(out.bytes());
    Puzzle back;
    ASSERT_EQ(read_clues(in, back), ClueReadOutcome::kRead);
    EXPECT_TRUE(same_clues(puzzle, back));
    // Nothing may be left over, or the writer would have put out bytes that the reader does not
    // account for.
    EXPECT_FALSE(in.has_more());
  }
}

// The caller reads the grids from the same stream, so the reader must not take a byte too many:
// here 19 of the 22 bytes, leaving the three grid rows.
TEST(PuzzleFormat, ReadingStopsBehindTheLastColumnList) {
  MemoryInput in(test_kit::kWorkedFile);
  Puzzle puzzle;
  ASSERT_EQ(read_clues(in, puzzle), ClueReadOutcome::kRead);
  EXPECT_EQ(in.consumed(), kWorkedClues.size());
}

TEST(PuzzleFormat, EveryShorterFileIsCutShort) {
  for (std::size_t size = 0; size < kWorkedClues.size(); ++size) {
    // A failing stream counts as cut short just like one that ends. Pieces of one byte make each
    // value arrive by a read of its own.
    for (ReadStatus last : {ReadStatus::kEnd, ReadStatus::kError}) {
      MemoryInput in(cut_at(kWorkedClues, size), last, 1);
      Puzzle puzzle;
      EXPECT_EQ(read_clues(in, puzzle), ClueReadOutcome::kCutShort) << size;
    }
  }
}

struct LimitCase {
  std::string bytes;
  ClueReadOutcome outcome;
};

TEST(PuzzleFormat, ChecksEachValueAsSoonAsItIsRead) {
  const std::string zeros(64, '\0');
  // A count over its limit is refused before its numbers are looked for, so 21 in row 1 is too
  // large although the file is also too short for it. A count of 20 is allowed, but only 16 bytes
  // follow it, hence cut short. In the cases at the limits the zeros serve as empty lists or as
  // clues of value 0.
  const LimitCase cases[] = {
      {"\x29", ClueReadOutcome::kTooLarge},  // W = 41, nothing behind it
      {with_byte(kWorkedClues, 0, 41), ClueReadOutcome::kTooLarge},
      {with_byte(kWorkedClues, 0, 255), ClueReadOutcome::kTooLarge},
      {"\x28", ClueReadOutcome::kCutShort},  // W = 40, H missing
      {with_byte(kWorkedClues, 1, 45), ClueReadOutcome::kTooLarge},
      {with_byte(kWorkedClues, 2, 21), ClueReadOutcome::kTooLarge},   // row 1: 21 numbers
      {with_byte(kWorkedClues, 2, 20), ClueReadOutcome::kCutShort},   // 20, not all there
      {with_byte(kWorkedClues, 10, 23), ClueReadOutcome::kTooLarge},  // column 1: 23 numbers
      {with_byte(kWorkedClues, 16, 22), ClueReadOutcome::kCutShort},  // column 4: 22, cut short
      // Each limit itself is within.
      {std::string("\x00\x2c", 2) + zeros.substr(0, 44), ClueReadOutcome::kRead},
      {std::string("\x00\x01\x14", 3) + zeros.substr(0, 20), ClueReadOutcome::kRead},
      {std::string("\x01\x00\x16", 3) + zeros.substr(0, 22), ClueReadOutcome::kRead},
  };
  for (const LimitCase& c : cases) {
    MemoryInput in(c.bytes);
    Puzzle puzzle;
    EXPECT_EQ(read_clues(in, puzzle), c.outcome) << ::testing::PrintToString(c.bytes);
    // Holds after a refusal too: a width of 41 or 255 must not stay behind in the puzzle, where it
    // would lead loops past the arrays.
    EXPECT_LE(puzzle.columns, kMaxColumns);
    EXPECT_LE(puzzle.rows, kMaxRows);
  }
}

TEST(PuzzleFormat, BytesPerRowAndCells) {
  // Eight columns share a byte and a started byte counts whole: 33 columns need 4 full bytes and
  // one more for the last column.
  const std::pair<std::size_t, std::size_t> widths[] = {{0, 0},  {1, 1},  {8, 1},  {9, 2},
                                                        {16, 2}, {17, 3}, {33, 5}, {40, 5}};
  for (auto [columns, bytes] : widths) EXPECT_EQ(bytes_per_row(columns), bytes) << columns;

  const std::uint8_t row[] = {0xD0, 0x7F};  // columns 1, 2 and 4; column 9 empty, low bits set
  EXPECT_TRUE(cell_is_filled(row, 1));
  EXPECT_TRUE(cell_is_filled(row, 2));
  EXPECT_FALSE(cell_is_filled(row, 3));
  EXPECT_TRUE(cell_is_filled(row, 4));
  EXPECT_FALSE(cell_is_filled(row, 8));
  EXPECT_FALSE(cell_is_filled(row, 9));
  // Column 40 is the lowest bit of the fifth byte, so 0x01 fills it and leaves column 39, the bit
  // above, empty.
  const std::uint8_t full[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  EXPECT_TRUE(cell_is_filled(full, 40));
  EXPECT_FALSE(cell_is_filled(full, 39));
}

TEST(PuzzleFormat, FillingACellSetsItsBitAlone) {
  // Columns 1 and 4 add 0x80 and 0x10 to the first byte, giving 0x90. Column 9 adds 0x80 to 0x7F,
  // and the bits already set there must survive.
  std::array<std::uint8_t, 2> row = {0x00, 0x7F};
  fill_cell(row, 1);
  fill_cell(row, 4);
  fill_cell(row, 9);
  EXPECT_EQ(row, (std::array<std::uint8_t, 2>{0x90, 0xFF}));
  for (std::size_t column = 1; column <= kMaxColumns; ++column) {
    std::array<std::uint8_t, kMaxBytesPerRow> one{};
    fill_cell(one, column);
    for (std::size_t other = 1; other <= kMaxColumns; ++other) {
      EXPECT_EQ(cell_is_filled(one, other), other == column) << column << " " << other;
    }
  }
}

// The fourth column's list stays in the array when the width drops to 3, so the count must go by
// the width and not by what the array holds.
TEST(PuzzleFormat, ClueLevelsIsTheLargestColumnCount) {
  Puzzle puzzle = worked_puzzle();
  EXPECT_EQ(clue_levels(puzzle), 2);
  puzzle.columns = 3;  // the column of two numbers is no longer part of the puzzle
  EXPECT_EQ(clue_levels(puzzle), 1);
  EXPECT_EQ(clue_levels(Puzzle{}), 0);
}

}  // namespace
}  // namespace kv
