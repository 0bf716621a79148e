#include "puzzle/listing.h"

#include <algorithm>

namespace kv {
namespace {

// The eight cells of every grid byte as symbols, a black square for a filled cell and a middle
// dot for an empty one, column by column: the cell test done once for all 256 bytes. Drawing a
// grid row then copies 16 bytes for each of its bytes; a grid is most of a large listing.
constexpr auto kGridByteSymbols = [] {
  std::array<std::array<std::uint8_t, 8 * kBlackSquare.size()>, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    const std::array<std::uint8_t, 1> grid_row = {static_cast<std::uint8_t>(byte)};
    for (std::size_t column = 1; column <= 8; ++column) {
      const auto& symbol = cell_is_filled(grid_row, column) ? kBlackSquare : kMiddleDot;
      std::copy(symbol.begin(), symbol.end(), table[byte].begin() + (column - 1) * symbol.size());
    }
  }
  return table;
}();

// Draws the lines of `rows` grid rows into `text`, `grid` holding the rows one after another and
// `text` exactly rows * grid_line_bytes(columns) long. One loop serves a single line and a whole
// grid block alike, so that drawing a block costs no call for each of its lines.
void draw_grid_lines(std::uint8_t columns, std::size_t rows, std::span<const std::uint8_t> grid,
                     std::span<std::uint8_t> text) {
  constexpr std::size_t kByteSymbolsSize = kGridByteSymbols[0].size();
  const std::size_t row_bytes = bytes_per_row(columns);
  const std::size_t whole_bytes = columns / 8;
  const std::size_t rest = columns * kMiddleDot.size() - whole_bytes * kByteSymbolsSize;
  std::size_t at = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::span<const std::uint8_t> grid_row = grid.subspan(r * row_bytes, row_bytes);
    for (std::size_t b = 0; b < whole_bytes; ++b) {
      std::copy_n(kGridByteSymbols[grid_row[b]].begin(), kByteSymbolsSize,
                  text.subspan(at, kByteSymbolsSize).begin());
      at += kByteSymbolsSize;
    }
    if (rest != 0) {
      std::copy_n(kGridByteSymbols[grid_row[whole_bytes]].begin(), rest,
                  text.subspan(at, rest).begin());
      at += rest;
    }
    std::copy(kLineEnd.begin(), kLineEnd.end(), text.subspan(at, kLineEnd.size()).begin());
    at += kLineEnd.size();
  }
}

}  // namespace

void format_size_line(const Puzzle& puzzle, ListingLine& line) {
  line.clear();
  line.append('[');
  line << std::uint64_t{puzzle.columns};
  line.append('x');
  line << std::uint64_t{puzzle.rows};
  line.append(']');
  line.end_line();
}

void format_row_line(std::uint8_t columns, const RowClueList& clues, ListingLine& line) {
  format_row_line(columns, clues, 0, 0, line);
}

void format_row_line(std::uint8_t columns, const RowClueList& clues, std::uint64_t filled,
                     std::uint64_t empty, ListingLine& line) {
  line.clear();
  for (std::size_t c = 0; c < columns; ++c) {
    const std::uint64_t bit = std::uint64_t{1} << c;
    line.append((filled & bit) != 0  ? kBlackSquare
                : (empty & bit) != 0 ? kMiddleDot
                                     : kWhiteSquare);
  }
  line.append(' ');
  bool first = true;
  for (std::uint8_t number : clues.numbers()) {
    if (!first) line.append(kClueSeparator);
    line << std::uint64_t{number};
    first = false;
  }
  line.end_line();
}

void format_column_clue_line(const Puzzle& puzzle, std::uint8_t level, ListingLine& line) {
  line.clear();
  for (std::size_t c = 0; c < puzzle.columns; ++c) {
    const ColumnClueList& column = puzzle.column_clues[c];
    if (column.count < level) {
      line.append(' ');
      line.append(' ');
      continue;
    }
    const std::uint8_t number = column.clues[level - 1];
    if (number < 10) line.append(' ');
    line << std::uint64_t{number};
  }
  line.end_line();
}

void format_grid_line(std::uint8_t columns, std::span<const std::uint8_t> grid_row,
                      ListingLine& line) {
  line.clear();
  draw_grid_lines(columns, 1, grid_row, line.grow(grid_line_bytes(columns)));
}

void draw_grid_block(std::uint8_t columns, std::uint8_t rows, std::span<const std::uint8_t> grid,
                     std::span<std::uint8_t> text) {
  const std::size_t lines_bytes = rows * grid_line_bytes(columns);
  draw_grid_lines(columns, rows, grid, text.first(lines_bytes));
  std::copy(kLineEnd.begin(), kLineEnd.end(), text.subspan(lines_bytes).begin());
}

bool write_clue_sections(const Puzzle& puzzle, Output& out) {
  return write_clue_sections(puzzle, KnownCells{}, out);
}

bool write_clue_sections(const Puzzle& puzzle, const KnownCells& shown, Output& out) {
  ListingLine line;
  format_size_line(puzzle, line);
  if (!out.write(line.bytes())) return false;
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    format_row_line(puzzle.columns, puzzle.row_clues[r], shown.filled[r], shown.empty[r], line);
    if (!out.write(line.bytes())) return false;
  }
  const std::uint8_t levels = clue_levels(puzzle);
  for (std::uint8_t level = 1; level <= levels; ++level) {
    format_column_clue_line(puzzle, level, line);
    if (!out.write(line.bytes())) return false;
  }
  return out.write(kLineEnd);
}

}  // namespace kv
