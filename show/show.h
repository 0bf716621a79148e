// kv_show's work: a puzzle file in, its listing out.
#ifndef KELVO_SHOW_SHOW_H_
#define KELVO_SHOW_SHOW_H_

#include <cstdint>

#include "platform/stream.h"

namespace kv {

enum class ShowOutcome : std::uint8_t {
  kComplete,          // the file was its clue lists and whole cell grids, all of it printed
  kCutShort,          // the file ended or failed to read early; what came before was printed
  kWriteFailed,       // a write to the listing failed; nothing more was written
  kTooLarge,          // a size or count beyond the limits; nothing was written
  kGridWithoutCells,  // W or H is 0 yet bytes follow the clue lists; the clue sections printed
};

// Prints the listing of `puzzle_file` to `listing`: the size line, row lines, column clue lines
// and empty line, then a grid block for each cell grid. Each grid line is written as soon as its
// bytes are read, and nothing at all is written before the clue lists are read whole.
ShowOutcome show_puzzle(Input& puzzle_file, Output& listing);

}  // namespace kv

#endif  // KELVO_SHOW_SHOW_H_
