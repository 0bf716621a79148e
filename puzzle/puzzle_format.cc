/*
 * Moves a puzzle's sizes and clue lists between a byte stream and the fixed tables of Puzzle, row
 * lists before column lists. Reading stops at the first failure; on success the stream stands
 * right behind the last clue list, where the cell grids begin. Writing keeps the same order, so
 * its output can be read back.
 */
#include "puzzle/puzzle_format.h"

namespace kv {
namespace {

// Reads one clue list: its count, checked against the list's capacity, then that many numbers.
template <std::size_t Capacity>
ClueReadOutcome read_clue_list(Input& file, ClueList<Capacity>& list) {
  std::uint8_t count = 0;
  if (file.read(count) != ReadStatus::kByte) return ClueReadOutcome::kCutShort;
  // Must come before the read below, which fills the first `count` entries of the array: a row
  // count of 21 would run past its 20.
  if (count > Capacity) return ClueReadOutcome::kTooLarge;
  list.count = count;
  if (file.read(std::span(list.clues).first(list.count)) != ReadStatus::kByte) {
    return ClueReadOutcome::kCutShort;
  }
  return ClueReadOutcome::kRead;
}

template <std::size_t Capacity>
bool write_clue_list(const ClueList<Capacity>& list, Output& file) {
  return file.write_byte(list.count) && file.write(list.numbers());
}

}  // namespace

// Stays 0 when there are no columns or all their lists are empty; counts 2, 5, 3 give 5.
std::uint8_t clue_levels(const Puzzle& puzzle) {
  std::uint8_t levels = 0;
  for (std::size_t c = 0; c < puzzle.columns; ++c) {
    if (puzzle.column_clues[c].count > levels) levels = puzzle.column_clues[c].count;
  }
  return levels;
}

ClueReadOutcome read_clues(Input& file, Puzzle& puzzle) {
  std::uint8_t columns = 0;
  std::uint8_t rows = 0;
  if (file.read(columns) != ReadStatus::kByte) return ClueReadOutcome::kCutShort;
  if (columns > kMaxColumns) return ClueReadOutcome::kTooLarge;
  if (file.read(rows) != ReadStatus::kByte) return ClueReadOutcome::kCutShort;
  if (rows > kMaxRows) return ClueReadOutcome::kTooLarge;
  // Stored only once both have passed, so a refusal above leaves the old pair; a failure below
  // leaves the new sizes with only some lists replaced.
  puzzle.columns = columns;
  puzzle.rows = rows;
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    const ClueReadOutcome outcome = read_clue_list(file, puzzle.row_clues[r]);
    if (outcome != ClueReadOutcome::kRead) return outcome;
  }
  for (std::size_t c = 0; c < puzzle.columns; ++c) {
    const ClueReadOutcome outcome = read_clue_list(file, puzzle.column_clues[c]);
    if (outcome != ClueReadOutcome::kRead) return outcome;
  }
  return ClueReadOutcome::kRead;
}

bool write_clues(const Puzzle& puzzle, Output& file) {
  if (!file.write_byte(puzzle.columns) || !file.write_byte(puzzle.rows)) return false;
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    if (!write_clue_list(puzzle.row_clues[r], file)) return false;
  }
  for (std::size_t c = 0; c < puzzle.columns; ++c) {
    if (!write_clue_list(puzzle.column_clues[c], file)) return false;
  }
  return true;
}

}  // namespace kv
