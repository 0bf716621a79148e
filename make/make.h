// kv_make's work: a listing in, the puzzle it describes in the tables.
//
// Only three things are taken from a listing: W and H from the size line, the clue part of each
// row line, and the column clue lines up to the first empty line. Text that doesn't fit the layout
// gives zeros and missing numbers, never a refusal; only a puzzle beyond the tables' limits and a
// listing that fails to read are refused.
#ifndef KELVO_MAKE_MAKE_H_
#define KELVO_MAKE_MAKE_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/stream.h"
#include "puzzle/puzzle_format.h"

namespace kv {

enum class MakeOutcome : std::uint8_t {
  kRead,       // the tables hold the listing's puzzle, ready to be written
  kTooLarge,   // W or H, a row's pieces or a column's clue level beyond the limits
  kReadError,  // the listing failed to read before its column clue lines ended
};

// W and H as the size line gives them: the low 16 bits of each number.
struct ListingSize {
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
};

// W is the number between the first byte of the line and the first "x"; H the number between
// that "x" (or the line's start) and the first "]".
ListingSize read_size_line(std::span<const std::uint8_t> line);

// Fills `row` from a row's clue part, the pieces between its 0xA5 bytes; a piece that is no
// number gives 0 and still counts. False when the part holds more than 20 pieces.
bool read_clue_part(std::span<const std::uint8_t> clue_part, RowClueList& row);

// Takes the valid numbers from the two-byte fields of the column clue line of `level` (from 1)
// into the puzzle's columns 1 to W; fields past the W-th are never looked at. False when such a
// number stands at a level beyond 22.
bool read_column_clue_line(std::span<const std::uint8_t> line, std::size_t level, Puzzle& puzzle);

// Reads the listing from its front into `puzzle`, which it first clears: a level of a column that
// got no number keeps 0. Reading stops at the first refusal.
MakeOutcome read_listing(Input& listing, Puzzle& puzzle);

}  // namespace kv

#endif  // KELVO_MAKE_MAKE_H_
