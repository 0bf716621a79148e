#include "show/show.h"

#include <array>

#include "puzzle/listing.h"
#include "puzzle/puzzle_format.h"

namespace kv {

ShowOutcome show_puzzle(Input& puzzle_file, Output& listing) {
  Puzzle puzzle;
  switch (read_clues(puzzle_file, puzzle)) {
    case ClueReadOutcome::kRead:
      break;
    case ClueReadOutcome::kCutShort:
      return ShowOutcome::kCutShort;
    case ClueReadOutcome::kTooLarge:
      return ShowOutcome::kTooLarge;
  }
  if (!write_clue_sections(puzzle, listing)) return ShowOutcome::kWriteFailed;

  const std::size_t row_bytes = bytes_per_row(puzzle.columns);
  // A grid of no bytes would never move the read position: such bytes are not grids of ours.
  if (row_bytes == 0 || puzzle.rows == 0) {
    return puzzle_file.has_more() || puzzle_file.status() == ReadStatus::kError
               ? ShowOutcome::kGridWithoutCells
               : ShowOutcome::kComplete;
  }

  std::array<std::uint8_t, kMaxBytesPerRow> grid_row{};
  ListingLine line;
  while (puzzle_file.has_more()) {
    for (std::size_t r = 0; r < puzzle.rows; ++r) {
      if (puzzle_file.read(std::span(grid_row).first(row_bytes)) != ReadStatus::kByte) {
        return ShowOutcome::kCutShort;
      }
      if (!write_grid_line(puzzle.columns, grid_row, line, listing)) {
        return ShowOutcome::kWriteFailed;
      }
    }
    if (!listing.write(kLineEnd)) return ShowOutcome::kWriteFailed;
  }
  return puzzle_file.status() == ReadStatus::kError ? ShowOutcome::kCutShort
                                                    : ShowOutcome::kComplete;
}

}  // namespace kv
