// Fuzz target: any bytes as a puzzle file, through the puzzle file reader and the listing printer,
// and the listing back through kv_make's reader.
//
// What must hold for every input:
// - nothing is read or written outside the tables (the sanitizers watch that);
// - every line of the listing ends in CR LF, and none is longer than a listing line can be;
// - a file whose clue lists cannot be read whole prints nothing;
// - a file whose clue lists were read prints its size line, row lines, column clue lines and the
//   empty line, then one line for every whole grid row behind them and an empty line behind every
//   whole grid; the format's writer gives back exactly the clue bytes the reader took;
// - such a listing, read back by kv_make's listing reader, gives those clue bytes again, as long as
//   every column clue number fits its two-byte field (is below 100);
// - a write that fails part-way leaves exactly the front of the listing, and the printer stops;
//   the same listing comes out whether lines are written or built in the output's room, and
//   whatever pieces the file comes in.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "make/make.h"
#include "puzzle/listing.h"
#include "puzzle/puzzle_format.h"
#include "show/show.h"
#include "tests/support/memory_stream.h"

namespace {

using kv::ClueReadOutcome;
using kv::ShowOutcome;
using kv::test_kit::MemoryInput;
using kv::test_kit::MemoryOutput;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);

  MemoryInput input(file);
  MemoryOutput output;
  const ShowOutcome outcome = kv::show_puzzle(input, output);
  const std::string& listing = output.bytes();
  KV_FUZZ_CHECK(kv::fuzz::is_listing_text(listing));

  MemoryInput clue_input(file);
  kv::Puzzle puzzle;
  const ClueReadOutcome read = kv::read_clues(clue_input, puzzle);
  if (read != ClueReadOutcome::kRead) {
    KV_FUZZ_CHECK(listing.empty());
    KV_FUZZ_CHECK(outcome == (read == ClueReadOutcome::kTooLarge ? ShowOutcome::kTooLarge
                                                                 : ShowOutcome::kCutShort));
    return 0;
  }
  const std::string_view clue_bytes = file.substr(0, clue_input.consumed());
  KV_FUZZ_CHECK(kv::fuzz::puzzle_file_of(puzzle) == clue_bytes);

  // The clue sections, then the grid rows found behind them.
  const std::size_t section_lines = 1 + puzzle.rows + kv::clue_levels(puzzle) + 1;
  std::size_t lines = 0;
  bool sections_end_empty = false;
  kv::fuzz::for_each_line(listing, [&](std::string_view line) {
    if (lines == section_lines - 1) sections_end_empty = line.empty();
    ++lines;
  });
  KV_FUZZ_CHECK(sections_end_empty);
  const std::size_t grid_bytes = file.size() - clue_bytes.size();
  const std::size_t row_bytes = kv::bytes_per_row(puzzle.columns);
  if (row_bytes == 0 || puzzle.rows == 0) {
    KV_FUZZ_CHECK(lines == section_lines);
    KV_FUZZ_CHECK(outcome ==
                  (grid_bytes == 0 ? ShowOutcome::kComplete : ShowOutcome::kGridWithoutCells));
  } else {
    const std::size_t grid_rows = grid_bytes / row_bytes;
    KV_FUZZ_CHECK(lines == section_lines + grid_rows + grid_rows / puzzle.rows);
    const bool whole_grids = grid_bytes % (row_bytes * puzzle.rows) == 0;
    KV_FUZZ_CHECK(outcome == (whole_grids ? ShowOutcome::kComplete : ShowOutcome::kCutShort));
  }

  // Printed and built back.
  if (kv::fuzz::column_fields_fit(puzzle)) {
    MemoryInput printed(listing);
    kv::Puzzle built;
    KV_FUZZ_CHECK(kv::read_listing(printed, built) == kv::MakeOutcome::kRead);
    KV_FUZZ_CHECK(kv::fuzz::puzzle_file_of(built) == clue_bytes);
  }

  // Standard output that lends room to build whole grid blocks in, as the real one does:
  // the same listing, whether the file comes whole or in pieces of a size the input picks, and
  // when it fills up at a point the input picks, exactly the front of it.
  MemoryInput whole(file);
  MemoryOutput roomy(std::numeric_limits<std::size_t>::max(), true);
  KV_FUZZ_CHECK(kv::show_puzzle(whole, roomy) == outcome);
  KV_FUZZ_CHECK(roomy.bytes() == listing);

  const std::size_t mix = std::hash<std::string_view>{}(file);
  const std::size_t capacity = mix % (listing.size() + 1);
  MemoryInput pieces(file, kv::ReadStatus::kEnd, 1 + (mix >> 32) % 512);
  MemoryOutput full(capacity, true);
  const ShowOutcome cut_outcome = kv::show_puzzle(pieces, full);
  KV_FUZZ_CHECK(full.bytes() == std::string_view(listing).substr(0, capacity));
  KV_FUZZ_CHECK(cut_outcome == (capacity < listing.size() ? ShowOutcome::kWriteFailed : outcome));
  return 0;
}
