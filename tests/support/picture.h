// Cell grids drawn as text, for tests: one string a row, '#' for a filled cell and any other byte
// (by custom '.') for an empty one.
#ifndef KELVO_TESTS_SUPPORT_PICTURE_H_
#define KELVO_TESTS_SUPPORT_PICTURE_H_

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "solve/grid.h"

namespace kv::test_kit {

// The grid of `picture`, any range of rows that are strings or string views; a braced list of
// rows, from which no type can be deduced, is taken as a list of string views.
template <typename Picture = std::initializer_list<std::string_view>>
solve::Grid grid_of(const Picture& picture) {
  solve::Grid grid;
  std::size_t r = 0;
  for (const auto& row : picture) {
    for (std::size_t c = 0; c < row.size(); ++c) grid.set(r, c, row[c] == '#');
    ++r;
  }
  return grid;
}

}  // namespace kv::test_kit

#endif  // KELVO_TESTS_SUPPORT_PICTURE_H_
