#include "puzzle/listing.h"

namespace kv {

void ListingLine::append_number(unsigned number) {
  std::array<std::uint8_t, 10> digits{};
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<std::uint8_t>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) append(digits[--count]);
}

void make_size_line(const Puzzle& puzzle, ListingLine& line) {
  line.clear();
  line.append('[');
  line.append_number(puzzle.columns);
  line.append('x');
  line.append_number(puzzle.rows);
  line.append(']');
  line.end_line();
}

void make_row_line(std::uint8_t columns, const RowClueList& clues, ListingLine& line) {
  line.clear();
  for (std::size_t c = 0; c < columns; ++c) line.append(kWhiteSquare);
  line.append(' ');
  bool first = true;
  for (std::uint8_t number : clues.numbers()) {
    if (!first) line.append(kClueSeparator);
    line.append_number(number);
    first = false;
  }
  line.end_line();
}

void make_column_clue_line(const Puzzle& puzzle, std::uint8_t level, ListingLine& line) {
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
    line.append_number(number);
  }
  line.end_line();
}

void make_grid_line(std::uint8_t columns, std::span<const std::uint8_t> grid_row,
                    ListingLine& line) {
  line.clear();
  for (std::size_t c = 1; c <= columns; ++c) {
    line.append(cell_is_filled(grid_row, c) ? kBlackSquare : kMiddleDot);
  }
  line.end_line();
}

bool write_clue_sections(const Puzzle& puzzle, Output& out) {
  ListingLine line;
  make_size_line(puzzle, line);
  if (!out.write(line.bytes())) return false;
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    make_row_line(puzzle.columns, puzzle.row_clues[r], line);
    if (!out.write(line.bytes())) return false;
  }
  const std::uint8_t levels = clue_levels(puzzle);
  for (std::uint8_t level = 1; level <= levels; ++level) {
    make_column_clue_line(puzzle, level, line);
    if (!out.write(line.bytes())) return false;
  }
  return out.write(kLineEnd);
}

bool write_name_message(Output& out, std::string_view opening, const FileName& name,
                        std::string_view closing, bool line_end) {
  return out.write(opening) && out.write("\"") && out.write(name.view()) && out.write("\"") &&
         out.write(closing) && (!line_end || out.write(kLineEnd));
}

}  // namespace kv
