// What kv_convert holds between reading FROM and writing TO: a puzzle's size and clues, and the
// cell grids that came with it, in fixed tables. A picture is read as one grid and the clues it
// makes; a puzzle file keeps all its grids; the community format has room for one.
#ifndef KELVO_CONVERT_DOCUMENT_H_
#define KELVO_CONVERT_DOCUMENT_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "puzzle/cell_grid.h"
#include "puzzle/puzzle_format.h"

namespace kv::convert {

// A puzzle file may carry any number of grids; this many are kept, and a file with more is too
// large. kv_solve writes at most two.
inline constexpr std::size_t kMaxKeptGrids = 1024;

struct Document {
  Puzzle puzzle;
  std::size_t grid_count = 0;
  std::array<Grid, kMaxKeptGrids> grids{};

  std::span<const Grid> kept_grids() const { return std::span(grids).first(grid_count); }
  bool has_picture() const { return grid_count > 0; }
};

enum class ReadOutcome : std::uint8_t {
  kRead,      // the file was read whole and is good
  kTooLarge,  // beyond 40 x 44 cells, a line with more clue numbers than the format holds
  kCantRead,  // a read error, or bytes that are not a file of that kind
  kColours,   // a puzzle with colours
};

struct ReadResult {
  ReadOutcome outcome = ReadOutcome::kRead;
  // For the text kinds, the first line that is wrong, counted from 1; 0 names no line.
  std::size_t line = 0;
  // For a picture too large, its size in pixels when it is known; 0 x 0 when not.
  std::uint32_t pixel_columns = 0;
  std::uint32_t pixel_rows = 0;

  friend bool operator==(const ReadResult&, const ReadResult&) = default;
};

inline constexpr ReadResult kReadWhole{};
inline constexpr ReadResult read_failure(ReadOutcome outcome, std::size_t line = 0) {
  return ReadResult{outcome, line};
}
// A picture of `columns` x `rows` pixels (each capped, so that a huge size stays huge) that is
// too large.
inline constexpr ReadResult picture_too_large(std::size_t columns, std::size_t rows) {
  constexpr std::size_t kCap = 0xFFFFFFFF;
  return ReadResult{ReadOutcome::kTooLarge, 0, static_cast<std::uint32_t>(std::min(columns, kCap)),
                    static_cast<std::uint32_t>(std::min(rows, kCap))};
}

// Makes `document` the picture `grid` of `columns` x `rows` cells: the grid and its clues.
void take_picture(const Grid& grid, std::uint8_t columns, std::uint8_t rows, Document& document);

}  // namespace kv::convert

#endif  // KELVO_CONVERT_DOCUMENT_H_
