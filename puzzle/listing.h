// The listing: the Shift-JIS text form of a puzzle file, written by kv_show and read by kv_make.
//
//   [WxH]                     size line
//   <W white squares> <clues> one row line per row, clues joined by 0xA5
//   <W column fields>         one column clue line per clue level; a field is 2 bytes wide
//                             (3 for a three-digit number, which moves the rest of the line)
//   <empty line>
//   <W squares or dots>*H     one grid block per cell grid, each followed by an empty line
//
// Every line ends in CR LF; nothing else outside the symbols below is a control byte.
//
// kv_make's reader of the layout is make/make.h: it takes only the size line, the row clues and
// the column clue lines, and bears with typed text. How it cuts lines and reads numbers is
// make/listing_text.h.
#ifndef KELVO_PUZZLE_LISTING_H_
#define KELVO_PUZZLE_LISTING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/line_text.h"
#include "platform/stream.h"
#include "puzzle/cell_grid.h"
#include "puzzle/puzzle_format.h"

namespace kv {

// kv_make reads this listing when no name is given.
inline constexpr std::string_view kDefaultListingName = "kelvo.tx1";

inline constexpr std::array<std::uint8_t, 2> kWhiteSquare = {0x81, 0xA0};  // a picture area cell
inline constexpr std::array<std::uint8_t, 2> kBlackSquare = {0x81, 0xA1};  // a filled cell
inline constexpr std::array<std::uint8_t, 2> kMiddleDot = {0x81, 0x45};    // an empty cell
inline constexpr std::uint8_t kClueSeparator = 0xA5;  // halfwidth middle dot between row clues
// A column field is two bytes wide, right under the white square of its column.
inline constexpr std::size_t kColumnFieldBytes = 2;

// Within the limits no line is longer: a row line of 2 * 40 + 1 + 20 * 3 + 19 bytes.
inline constexpr std::size_t kMaxListingLineBytes = 160;

// One line of the listing being put together, line end included.
using ListingLine = LineText<kMaxListingLineBytes + kLineEnd.size()>;

// Each formats one line of kv_show's listing into `line`, which it clears first, line end included.
void format_size_line(const Puzzle& puzzle, ListingLine& line);
void format_row_line(std::uint8_t columns, const RowClueList& clues, ListingLine& line);
// A row line whose picture area shows the cells of `filled` and `empty` (bit c - 1 for column c).
void format_row_line(std::uint8_t columns, const RowClueList& clues, std::uint64_t filled,
                     std::uint64_t empty, ListingLine& line);
// `level` counts from 1.
void format_column_clue_line(const Puzzle& puzzle, std::uint8_t level, ListingLine& line);
void format_grid_line(std::uint8_t columns, std::span<const std::uint8_t> grid_row,
                      ListingLine& line);

// The bytes of a line of a grid block, line end included: a symbol of two bytes for each column.
constexpr std::size_t grid_line_bytes(std::size_t columns) {
  return columns * kMiddleDot.size() + kLineEnd.size();
}

// The bytes of the grid block of one cell grid, the empty line behind it included.
constexpr std::size_t grid_block_bytes(std::size_t columns, std::size_t rows) {
  return rows * grid_line_bytes(columns) + kLineEnd.size();
}

// Draws the grid block of a whole cell grid, `grid` holding its rows one after another, and the
// empty line behind it into `text`, which is exactly grid_block_bytes(columns, rows) long.
void draw_grid_block(std::uint8_t columns, std::uint8_t rows, std::span<const std::uint8_t> grid,
                     std::span<std::uint8_t> text);

// Writes the size line, the row lines, the column clue lines and the empty line behind them;
// false when a write failed.
bool write_clue_sections(const Puzzle& puzzle, Output& out);
// The same, the picture areas of the row lines showing the cells of `shown`: a known filled cell
// as a black square, a known empty one as a middle dot, an open one as a white square. kv_show
// knows no cell; kv_hint shows what it found.
bool write_clue_sections(const Puzzle& puzzle, const KnownCells& shown, Output& out);

}  // namespace kv

#endif  // KELVO_PUZZLE_LISTING_H_
