// A reference printer for the fuzz targets: the listing of a puzzle file, written for clarity and
// not for speed. It walks the file with an index, decides every cell on its own by the format's
// bit rule and spells every clue by the layout's rules, so that it shares no code with the
// printer it checks: not the reader, not the symbol table, not the line builder.
#ifndef KELVO_FUZZ_REFERENCE_LISTING_H_
#define KELVO_FUZZ_REFERENCE_LISTING_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream.h"
#include "show/show.h"

namespace kv::fuzz {

// What kv_show's core should print for a file, and how it should end.
struct ReferenceListing {
  std::string text;
  ShowOutcome outcome = ShowOutcome::kComplete;
  // Where the clue lists end in the file; 0 when they could not be read whole.
  std::size_t clues_end = 0;
};

// The listing of `file`, whose bytes are followed by `last`: the end of the file, or a read that
// fails right behind them.
inline ReferenceListing reference_listing(std::string_view file, ReadStatus last) {
  ReferenceListing listing;
  std::size_t at = 0;
  const auto byte_at = [&](std::size_t i) { return static_cast<unsigned>(file[i]) & 0xFFu; };

  // The header: W, H and the clue lists, each count checked against its limit as it comes.
  if (at + 2 > file.size()) {
    listing.outcome =
        file.size() >= 1 && byte_at(0) > 40 ? ShowOutcome::kTooLarge : ShowOutcome::kCutShort;
    return listing;
  }
  const unsigned columns = byte_at(0);
  if (columns > 40) {
    listing.outcome = ShowOutcome::kTooLarge;
    return listing;
  }
  const unsigned rows = byte_at(1);
  if (rows > 44) {
    listing.outcome = ShowOutcome::kTooLarge;
    return listing;
  }
  at = 2;
  std::vector<std::vector<unsigned>> row_numbers;
  std::vector<std::vector<unsigned>> column_numbers;
  for (unsigned list = 0; list < rows + columns; ++list) {
    const bool is_row = list < rows;
    if (at >= file.size()) {
      listing.outcome = ShowOutcome::kCutShort;
      return listing;
    }
    const unsigned count = byte_at(at++);
    if (count > (is_row ? 20u : 22u)) {
      listing.outcome = ShowOutcome::kTooLarge;
      return listing;
    }
    if (file.size() - at < count) {
      listing.outcome = ShowOutcome::kCutShort;
      return listing;
    }
    std::vector<unsigned> numbers;
    for (unsigned k = 0; k < count; ++k) numbers.push_back(byte_at(at++));
    (is_row ? row_numbers : column_numbers).push_back(numbers);
  }
  listing.clues_end = at;

  // The clue sections.
  std::string& text = listing.text;
  // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) of an overlap, wrongly, when a
  // string literal is joined to a temporary std::string with operator+.
  text += "[";
  text += std::to_string(columns);
  text += "x";
  text += std::to_string(rows);
  text += "]\r\n";
  for (const std::vector<unsigned>& numbers : row_numbers) {
    for (unsigned c = 0; c < columns; ++c) text += "\x81\xA0";
    text += " ";
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      if (k > 0) text += "\xA5";
      text += std::to_string(numbers[k]);
    }
    text += "\r\n";
  }
  std::size_t levels = 0;
  for (const std::vector<unsigned>& numbers : column_numbers) {
    levels = std::max(levels, numbers.size());
  }
  for (std::size_t level = 0; level < levels; ++level) {
    for (const std::vector<unsigned>& numbers : column_numbers) {
      if (level >= numbers.size()) {
        text += "  ";
      } else {
        const std::string digits = std::to_string(numbers[level]);
        text += digits.size() == 1 ? " " + digits : digits;
      }
    }
    text += "\r\n";
  }
  text += "\r\n";

  // The grid blocks: a grid row of (W + 7) / 8 bytes; column c (from 1) is bit 7 - (c - 1) % 8
  // of byte (c - 1) / 8, and a set bit is a filled cell.
  const std::size_t row_bytes = (columns + 7) / 8;
  if (row_bytes == 0 || rows == 0) {
    const bool bytes_behind = at < file.size() || last == ReadStatus::kError;
    listing.outcome = bytes_behind ? ShowOutcome::kGridWithoutCells : ShowOutcome::kComplete;
    return listing;
  }
  while (at < file.size()) {
    for (unsigned r = 0; r < rows; ++r) {
      if (file.size() - at < row_bytes) {
        listing.outcome = ShowOutcome::kCutShort;
        return listing;
      }
      for (unsigned c = 1; c <= columns; ++c) {
        const unsigned grid_byte = byte_at(at + (c - 1) / 8);
        const bool filled = ((grid_byte >> (7 - (c - 1) % 8)) & 1u) == 1u;
        text += filled ? "\x81\xA1" : "\x81\x45";
      }
      text += "\r\n";
      at += row_bytes;
    }
    text += "\r\n";
  }
  listing.outcome = last == ReadStatus::kError ? ShowOutcome::kCutShort : ShowOutcome::kComplete;
  return listing;
}

}  // namespace kv::fuzz

#endif  // KELVO_FUZZ_REFERENCE_LISTING_H_
