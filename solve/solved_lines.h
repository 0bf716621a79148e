// The search's cache of solved lines. Solving a line depends on its known cells alone, and a
// search meets the same ones again and again (after every backjump): each line keeps its latest
// results, a slot for each hash of the known cells.
#ifndef KELVO_SOLVE_SOLVED_LINES_H_
#define KELVO_SOLVE_SOLVED_LINES_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "solve/line_solver.h"
#include "solve/types.h"

namespace kv::solve {

// A line's cells as no line has them (a cell both filled and empty): as known cells, a slot that
// holds no result yet; as a result, that no placement fits.
inline constexpr LineCells kNoPlacement{~std::uint64_t{0}, ~std::uint64_t{0}};

class SolvedLines {
 public:
  // How many results of solving each line are kept, by their known cells.
  static constexpr std::size_t kSlots = 64;

  struct Slot {
    std::uint64_t known_filled;
    std::uint64_t known_empty;
    std::uint64_t settled_filled;
    std::uint64_t settled_empty;
  };

  // Forgets every result, for a new search.
  void start() {
    if (++search_number_ == 0) {
      line_search_.fill(0);
      search_number_ = 1;
    }
  }

  // The slot where the result for `known` cells of `line` is kept, whichever known cells it holds.
  Slot& slot(std::uint32_t line, LineCells known) {
    if (line_search_[line] != search_number_) {
      line_search_[line] = search_number_;
      // Known cells that no line has mark a slot that holds no result yet.
      slots_[line].fill({kNoPlacement.filled, kNoPlacement.empty, 0, 0});
    }
    return slots_[line][slot_index(known)];
  }

 private:
  // Where a line's known cells go among its slots: the top bits of a multiplicative hash.
  static constexpr std::uint32_t slot_index(LineCells known) {
    constexpr unsigned kSlotBits = std::bit_width(kSlots - 1);
    static_assert(std::uint64_t{1} << kSlotBits == kSlots);
    const std::uint64_t mixed =
        known.filled * 0x9E3779B97F4A7C15ull ^ known.empty * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::uint32_t>(mixed >> (64 - kSlotBits));
  }

  // The slots have no initial value, so that building a solver in static storage writes none of
  // them (a puzzle that line logic settles would pay for every page): a search clears a line's
  // slots when it first solves that line with them, and line_search_ tells which search did.
  std::array<std::array<Slot, kSlots>, kMaxLines> slots_;
  std::array<std::uint32_t, kMaxLines> line_search_{};
  std::uint32_t search_number_ = 0;  // of the search under way, counted by start() from 1
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_SOLVED_LINES_H_
