// .anl, the puzzle file: its reader and its writer, over the format of puzzle/puzzle_format.h.
#include "convert/readers.h"
#include "convert/writers.h"

namespace kv::convert {

ReadResult read_puzzle_file(Input& file, Document& document) {
  document.grid_count = 0;
  switch (read_clues(file, document.puzzle)) {
    case ClueReadOutcome::kRead:
      break;
    case ClueReadOutcome::kCutShort:
      return read_failure(ReadOutcome::kCantRead);
    case ClueReadOutcome::kTooLarge:
      return read_failure(ReadOutcome::kTooLarge);
  }
  const Puzzle& puzzle = document.puzzle;
  // A grid of no bytes would never move the read position: such bytes are not grids of ours.
  if (puzzle.columns == 0 || puzzle.rows == 0) {
    return file.has_more() || file.status() == ReadStatus::kError
               ? read_failure(ReadOutcome::kCantRead)
               : kReadWhole;
  }
  while (true) {
    Grid grid;
    const ReadStatus status = read_cell_grid(puzzle, file, grid);
    if (status == ReadStatus::kEnd) return kReadWhole;
    if (status == ReadStatus::kError) return read_failure(ReadOutcome::kCantRead);
    if (document.grid_count == kMaxKeptGrids) return read_failure(ReadOutcome::kTooLarge);
    document.grids[document.grid_count++] = grid;
  }
}

bool write_puzzle_file(const Document& document, Output& out) {
  if (!write_clues(document.puzzle, out)) return false;
  for (const Grid& grid : document.kept_grids()) {
    if (!write_cell_grid(document.puzzle, grid, out)) return false;
  }
  return true;
}

}  // namespace kv::convert
