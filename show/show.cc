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

  // The grid table: one cell grid, its rows one after another.
  std::array<std::uint8_t, kMaxRows * kMaxBytesPerRow> grid{};
  const std::span<std::uint8_t> grid_bytes = std::span(grid).first(row_bytes * puzzle.rows);
  const std::size_t block_bytes = grid_block_bytes(puzzle.columns, puzzle.rows);
  std::array<std::uint8_t, kMaxBytesPerRow> grid_row{};
  ListingLine line;
  while (puzzle_file.has_more()) {
    // A grid whose bytes are all at hand is drawn in one piece, straight into the output's room:
    // nothing waits on the host between its first row and its last, so no break can fall between
    // them, and the output sees the same bytes as line by line.
    if (puzzle_file.bytes_at_hand() >= grid_bytes.size()) {
      if (const std::span<std::uint8_t> room = listing.room(block_bytes);
          room.size() == block_bytes) {
        puzzle_file.read(grid_bytes);
        draw_grid_block(puzzle.columns, puzzle.rows, grid_bytes, room);
        if (!listing.commit(block_bytes)) return ShowOutcome::kWriteFailed;
        continue;
      }
    }
    // Otherwise row by row, each line written as soon as its bytes are read.
    for (std::size_t r = 0; r < puzzle.rows; ++r) {
      if (puzzle_file.read(std::span(grid_row).first(row_bytes)) != ReadStatus::kByte) {
        return ShowOutcome::kCutShort;
      }
      format_grid_line(puzzle.columns, grid_row, line);
      if (!listing.write(line.bytes())) return ShowOutcome::kWriteFailed;
    }
    if (!listing.write(kLineEnd)) return ShowOutcome::kWriteFailed;
  }
  return puzzle_file.status() == ReadStatus::kError ? ShowOutcome::kCutShort
                                                    : ShowOutcome::kComplete;
}

}  // namespace kv
