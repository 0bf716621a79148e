// The puzzle file: its byte map, limits and in-memory tables.
//
//   W:1 H:1 row_clue_list*H column_clue_list*W cell_grid*G
//   clue_list = n:1 clue:1*n    cell_grid = grid_row*H    grid_row = bytes_per_row(W) bytes
//
// Every field is one unsigned byte, so byte order never arises. The number of cell grids G is
// not stored: a reader finds the next grid only by finding another byte behind the last one. In a
// grid row, column c (from 1) is bit 7 - (c - 1) % 8 of byte (c - 1) / 8; 1 is a filled cell.
#ifndef KELVO_PUZZLE_PUZZLE_FORMAT_H_
#define KELVO_PUZZLE_PUZZLE_FORMAT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/stream.h"

namespace kv {

// kv_show, kv_solve and kv_hint read, and kv_make writes, this puzzle file when no name is given
// (each program's main.cc).
inline constexpr std::string_view kDefaultPuzzleName = "kelvo.anl";

inline constexpr std::size_t kMaxColumns = 40;
inline constexpr std::size_t kMaxRows = 44;
inline constexpr std::size_t kMaxRowClues = 20;
inline constexpr std::size_t kMaxColumnClues = 22;
inline constexpr std::size_t kMaxBytesPerRow = (kMaxColumns + 7) / 8;

constexpr std::size_t bytes_per_row(std::size_t columns) { return (columns + 7) / 8; }

// Whether the cell of `column` (counted from 1) is filled in a grid row; the bits of the last byte
// beyond the puzzle's width are never looked at.
constexpr bool cell_is_filled(std::span<const std::uint8_t> grid_row, std::size_t column) {
  const std::size_t index = column - 1;
  return ((grid_row[index / 8] >> (7 - index % 8)) & 1) != 0;
}

// Fills the cell of `column` (counted from 1) in a grid row.
constexpr void fill_cell(std::span<std::uint8_t> grid_row, std::size_t column) {
  const std::size_t index = column - 1;
  grid_row[index / 8] |= static_cast<std::uint8_t>(1u << (7 - index % 8));
}

// The clue numbers of one row or column, count first.
template <std::size_t Capacity>
struct ClueList {
  std::uint8_t count = 0;
  std::array<std::uint8_t, Capacity> clues{};

  std::span<const std::uint8_t> numbers() const { return std::span(clues).first(count); }
};

using RowClueList = ClueList<kMaxRowClues>;
using ColumnClueList = ClueList<kMaxColumnClues>;

struct Puzzle {
  std::uint8_t columns = 0;  // W
  std::uint8_t rows = 0;     // H
  std::array<RowClueList, kMaxRows> row_clues{};
  std::array<ColumnClueList, kMaxColumns> column_clues{};
};

// The number of column clue lines of the listing: the largest count among the columns.
std::uint8_t clue_levels(const Puzzle& puzzle);

enum class ClueReadOutcome : std::uint8_t {
  kRead,      // W, H and every clue list are in the tables
  kCutShort,  // the file ended, or failed to read, before the end of its clue lists
  kTooLarge,  // a size or a count beyond the limits
};

// Reads W, H and the clue lists from the front of a puzzle file. Each size and count is checked
// against its limit as soon as it is read and stored only within it, so the tables always hold a
// puzzle within the limits.
ClueReadOutcome read_clues(Input& file, Puzzle& puzzle);

// Writes W, H and the clue lists, with no cell grid; false when a write failed.
bool write_clues(const Puzzle& puzzle, Output& file);

}  // namespace kv

#endif  // KELVO_PUZZLE_PUZZLE_FORMAT_H_
