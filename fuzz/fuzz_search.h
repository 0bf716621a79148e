// What the fuzz targets over the solver share: the bound on each input's work, the cells of a
// row, and which puzzles are small enough to check against every grid.
#ifndef KELVO_FUZZ_FUZZ_SEARCH_H_
#define KELVO_FUZZ_FUZZ_SEARCH_H_

#include <cstddef>
#include <cstdint>

#include "puzzle/puzzle_format.h"
#include "solve/solver.h"

namespace kv::fuzz {

// A search runs in slices of kWorkPerRun and is given up past kWorkPerInput, so that no input
// holds the fuzzer up for long.
inline constexpr std::uint64_t kWorkPerRun = 1024;
inline constexpr std::uint64_t kWorkPerInput = 256 * 1024;

// Whether an input's searches run within the small limits (solve/solver.h), which reduce and
// fill the arena on puzzles of a fuzz input's size, rather than the default ones: when its last
// byte has its top bit set, a byte past the clues (which the reader leaves; a cell grid's, say)
// or a clue number over 127 that no line fits. The seeds that end with their clues run within
// the default limits.
inline bool chooses_small_limits(const std::uint8_t* data, std::size_t size) {
  return size > 0 && (data[size - 1] & 0x80) != 0;
}

inline solve::SearchLimits limits_chosen_by(const std::uint8_t* data, std::size_t size) {
  return chooses_small_limits(data, size) ? solve::kSmallSearchLimits : solve::SearchLimits{};
}

// Runs a started `search` (the solver, or a search over it) slice by slice, adding its slices to
// `work`, the input's work so far; false when the input's work reaches kWorkPerInput before the
// search ends, and then nothing more about the input is checked. All the searches of one input
// share the bound, so that the time of an input stays that of one bounded search.
template <typename Search>
bool ends_within_bound(Search& search, std::uint64_t& work) {
  while (search.run(kWorkPerRun) == solve::SearchState::kSearching) {
    work += kWorkPerRun;
    if (work >= kWorkPerInput) return false;
  }
  return true;
}

template <typename Search>
bool ends_within_bound(Search& search) {
  std::uint64_t work = 0;
  return ends_within_bound(search, work);
}

// The bits of a row (cell i in bit i) that are cells of `puzzle`.
inline std::uint64_t row_cells(const Puzzle& puzzle) {
  return puzzle.columns == 0 ? 0 : ~std::uint64_t{0} >> (64 - puzzle.columns);
}

// Whether trying every grid of `puzzle` is cheap: at most 20 cells, no line longer than 16.
inline bool small_enough_for_every_grid(const Puzzle& puzzle) {
  constexpr std::size_t kMaxCells = 20;
  constexpr std::size_t kMaxLine = 16;
  return std::size_t{puzzle.columns} * puzzle.rows <= kMaxCells && puzzle.columns <= kMaxLine &&
         puzzle.rows <= kMaxLine;
}

}  // namespace kv::fuzz

#endif  // KELVO_FUZZ_FUZZ_SEARCH_H_
