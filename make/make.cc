#include "make/make.h"

#include <algorithm>

#include "make/listing_text.h"
#include "puzzle/listing.h"

namespace kv {
namespace {

// The position of the first `byte` in `text`, or its size when there is none.
std::size_t find_byte(std::span<const std::uint8_t> text, std::uint8_t byte) {
  return static_cast<std::size_t>(std::ranges::find(text, byte) - text.begin());
}

std::uint8_t low_byte(std::uint32_t value) { return static_cast<std::uint8_t>(value); }

// Fills `row` from a row line: the picture area and the blank behind it are skipped by their
// length, unread, and what is left is the clue part.
bool read_row_line(std::span<const std::uint8_t> line, std::uint8_t columns, RowClueList& row) {
  const std::size_t skipped = std::size_t{columns} * kWhiteSquare.size() + 1;
  return read_clue_part(line.size() > skipped ? line.subspan(skipped) : line.first(0), row);
}

}  // namespace

ListingSize read_size_line(std::span<const std::uint8_t> line) {
  // Positions count from 1 here, 0 meaning "not in the line".
  const std::size_t x_at = find_byte(line, 'x');
  const std::size_t p = x_at == line.size() ? 0 : x_at + 1;
  const std::size_t bracket_at = find_byte(line, ']');
  const std::size_t q = bracket_at == line.size() ? 0 : bracket_at + 1;

  ListingSize size;
  // The first byte, a "[" in a printed listing, is skipped whatever it is.
  if (p > 2) size.columns = static_cast<std::uint16_t>(number_or_zero(line.subspan(1, p - 2)));
  if (q > p + 1) size.rows = static_cast<std::uint16_t>(number_or_zero(line.subspan(p, q - 1 - p)));
  return size;
}

bool read_clue_part(std::span<const std::uint8_t> clue_part, RowClueList& row) {
  std::size_t pieces = 0;
  while (!clue_part.empty()) {
    if (pieces == kMaxRowClues) return false;
    const std::size_t end = find_byte(clue_part, kClueSeparator);
    row.clues[pieces++] = low_byte(number_or_zero(clue_part.first(end)));
    // A separator at the very end closes the piece before it and opens none behind it.
    clue_part = clue_part.subspan(std::min(end + 1, clue_part.size()));
  }
  row.count = static_cast<std::uint8_t>(pieces);
  return true;
}

bool read_column_clue_line(std::span<const std::uint8_t> line, std::size_t level, Puzzle& puzzle) {
  for (std::size_t c = 0; c < puzzle.columns; ++c) {
    const std::size_t start = c * kColumnFieldBytes;
    if (start >= line.size()) break;
    // A line of odd length ends with a field of one byte.
    const std::optional<std::uint32_t> number =
        read_number(line.subspan(start, std::min(kColumnFieldBytes, line.size() - start)));
    if (!number) continue;
    if (level > kMaxColumnClues) return false;
    ColumnClueList& column = puzzle.column_clues[c];
    column.count = static_cast<std::uint8_t>(level);
    column.clues[level - 1] = low_byte(*number);
  }
  return true;
}

MakeOutcome read_listing(Input& listing, Puzzle& puzzle) {
  puzzle = Puzzle{};
  ListingTextLine line;

  if (!read_text_line(listing, line)) return MakeOutcome::kReadError;
  const ListingSize size = read_size_line(line.bytes());
  // Taken as 16-bit values, a negative W or H is far beyond the limits too.
  if (size.columns > kMaxColumns || size.rows > kMaxRows) return MakeOutcome::kTooLarge;
  puzzle.columns = static_cast<std::uint8_t>(size.columns);
  puzzle.rows = static_cast<std::uint8_t>(size.rows);

  // A row line that isn't there reads as an empty line: the row gets no numbers.
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    if (!read_text_line(listing, line)) return MakeOutcome::kReadError;
    if (!read_row_line(line.bytes(), puzzle.columns, puzzle.row_clues[r])) {
      return MakeOutcome::kTooLarge;
    }
  }

  // Every line up to the first empty one is a column clue line, one clue level each; the counter
  // is wide enough never to wrap, so a number far down is refused, never taken as a low level.
  for (std::size_t level = 1;; ++level) {
    const ReadStatus status = text_status(listing);
    if (status == ReadStatus::kError) return MakeOutcome::kReadError;
    if (status == ReadStatus::kEnd) return MakeOutcome::kRead;
    if (!read_text_line(listing, line)) return MakeOutcome::kReadError;
    if (line.empty()) return MakeOutcome::kRead;
    if (!read_column_clue_line(line.bytes(), level, puzzle)) return MakeOutcome::kTooLarge;
  }
}

}  // namespace kv
