// A set of cells as bits, by row (bit = column) and by column (bit = row), always in step: what
// the search asks of a line's known cells is one word of either table.
#ifndef KELVO_SOLVE_CELL_BITS_H_
#define KELVO_SOLVE_CELL_BITS_H_

#include <array>
#include <cstdint>

#include "puzzle/puzzle_format.h"

namespace kv::solve {

static_assert(kMaxRows <= 64 && kMaxColumns <= 64);  // a line's cells are one word

struct CellBits {
  std::array<std::uint64_t, kMaxRows> by_row{};
  std::array<std::uint64_t, kMaxColumns> by_column{};

  void add(std::uint32_t row, std::uint32_t column) {
    by_row[row] |= std::uint64_t{1} << column;
    by_column[column] |= std::uint64_t{1} << row;
  }
  void remove(std::uint32_t row, std::uint32_t column) {
    by_row[row] &= ~(std::uint64_t{1} << column);
    by_column[column] &= ~(std::uint64_t{1} << row);
  }
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_CELL_BITS_H_
