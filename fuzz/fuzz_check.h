// What the fuzz targets share: a check that ends the run loudly when an invariant breaks (libFuzzer
// then keeps the input that broke it), the line test of the listing, and an output like standard
// output.
#ifndef KELVO_FUZZ_FUZZ_CHECK_H_
#define KELVO_FUZZ_FUZZ_CHECK_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "puzzle/listing.h"
#include "puzzle/puzzle_format.h"
#include "tests/support/memory_stream.h"

#define KV_FUZZ_CHECK(condition)                                                             \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)

namespace kv::fuzz {

// The lines of a listing, each without its CR LF. A CR or LF anywhere but in a line end, or bytes
// behind the last line end, make the text no listing: the visitor is not called for them and
// false comes back.
template <typename Visit>
bool for_each_line(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos || text.substr(end, 2) != "\r\n") return false;
    visit(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return true;
}

// Whether every line of `text` ends in CR LF, no other CR or LF stands in it, and no line is longer
// than a listing's line can be.
inline bool is_listing_text(std::string_view text) {
  bool short_enough = true;
  const bool lines_end = for_each_line(
      text, [&](std::string_view line) { short_enough &= line.size() <= kMaxListingLineBytes; });
  return lines_end && short_enough;
}

// Whether every column clue number fits a column field of two bytes, so that the listing of the
// puzzle can be read back to the same numbers.
inline bool column_fields_fit(const Puzzle& puzzle) {
  for (std::size_t c = 0; c < puzzle.columns; ++c) {
    for (std::uint8_t number : puzzle.column_clues[c].numbers()) {
      if (number > 99) return false;
    }
  }
  return true;
}

// The puzzle file of `puzzle`'s size and clue lists, with no cell grid.
inline std::string puzzle_file_of(const Puzzle& puzzle) {
  test_kit::MemoryOutput file;
  KV_FUZZ_CHECK(write_clues(puzzle, file));
  return file.bytes();
}

}  // namespace kv::fuzz

#endif  // KELVO_FUZZ_FUZZ_CHECK_H_
