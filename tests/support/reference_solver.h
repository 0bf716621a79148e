// Plain references that the solver is held against on small puzzles, written for clarity, not
// speed: the runs of a line, every solution by trying every fill of every row, and line logic by
// trying every fill of every line.
#ifndef KELVO_TESTS_SUPPORT_REFERENCE_SOLVER_H_
#define KELVO_TESTS_SUPPORT_REFERENCE_SOLVER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "puzzle/puzzle_format.h"
#include "solve/grid.h"

namespace kv::test_kit {

// The runs of filled cells in a line given as a word of bits, cell i in bit i.
inline std::vector<std::uint8_t> runs_of(std::uint64_t fill, unsigned length) {
  std::vector<std::uint8_t> runs;
  std::uint8_t run = 0;
  for (unsigned i = 0; i <= length; ++i) {
    if (i < length && ((fill >> i) & 1)) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  return runs;
}

// Whether the runs of `fill` (as runs_of gives them) are `blocks`, without making the list: the
// references try every fill of a line, and a list for each would be millions of small
// allocations a puzzle, which a sanitizer's quarantine of freed memory holds on to.
inline bool fill_makes_blocks(std::uint64_t fill, unsigned length,
                              const std::vector<std::uint8_t>& blocks) {
  std::size_t block = 0;
  unsigned run = 0;
  for (unsigned i = 0; i <= length; ++i) {
    if (i < length && ((fill >> i) & 1)) {
      ++run;
    } else if (run > 0) {
      if (block == blocks.size() || blocks[block] != run) return false;
      ++block;
      run = 0;
    }
  }
  return block == blocks.size();
}

// The clue numbers of `list` without zeros.
template <std::size_t Capacity>
inline std::vector<std::uint8_t> blocks_of(const ClueList<Capacity>& list) {
  std::vector<std::uint8_t> blocks;
  for (const std::uint8_t number : list.numbers()) {
    if (number != 0) blocks.push_back(number);
  }
  return blocks;
}

// Every solution of a small puzzle, by trying every fill of every row against the row's clues,
// then the columns, until `wanted` are found: they are kept in `found`, and their count given.
inline std::size_t brute_force(const Puzzle& puzzle, std::vector<solve::Grid>& found,
                               std::size_t wanted) {
  std::vector<std::vector<std::uint64_t>> row_fills(puzzle.rows);
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    const std::vector<std::uint8_t> blocks = blocks_of(puzzle.row_clues[r]);
    for (std::uint64_t fill = 0; fill < (std::uint64_t{1} << puzzle.columns); ++fill) {
      if (fill_makes_blocks(fill, puzzle.columns, blocks)) row_fills[r].push_back(fill);
    }
  }
  std::size_t count = 0;
  std::vector<std::size_t> choice(puzzle.rows, 0);
  solve::Grid grid;
  for (;;) {
    if (std::any_of(row_fills.begin(), row_fills.end(), [](const auto& f) { return f.empty(); })) {
      return 0;
    }
    for (std::size_t r = 0; r < puzzle.rows; ++r) grid.rows[r] = row_fills[r][choice[r]];
    if (solve::grid_satisfies(puzzle, grid)) {
      found.push_back(grid);
      if (++count == wanted) return count;
    }
    std::size_t r = 0;
    while (r < puzzle.rows && ++choice[r] == row_fills[r].size()) choice[r++] = 0;
    if (r == puzzle.rows) return count;
  }
}

// Whether solving each row and column on its own, by trying every fill that makes its clues and
// agrees with the cells known so far, again and again, settles every cell without running out of
// fills.
inline bool settles_line_by_line(const Puzzle& puzzle) {
  const std::size_t columns = puzzle.columns;
  struct Line {
    std::vector<std::size_t> cells;
    std::vector<std::uint64_t> fills;  // those that make the line's clues
  };
  std::vector<Line> lines;
  const auto add_line = [&](auto blocks, std::size_t length, auto cell_at) {
    Line line;
    for (std::size_t i = 0; i < length; ++i) line.cells.push_back(cell_at(i));
    // The same clues come back again and again: their fills are kept.
    static std::map<std::pair<std::size_t, std::vector<std::uint8_t>>, std::vector<std::uint64_t>>
        fills_of;
    const auto [kept, is_new] = fills_of.try_emplace({length, blocks});
    for (std::uint64_t fill = 0; is_new && fill < (std::uint64_t{1} << length); ++fill) {
      if (fill_makes_blocks(fill, static_cast<unsigned>(length), blocks)) {
        kept->second.push_back(fill);
      }
    }
    line.fills = kept->second;
    lines.push_back(line);
  };
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    add_line(blocks_of(puzzle.row_clues[r]), columns,
             [&](std::size_t c) { return r * columns + c; });
  }
  for (std::size_t c = 0; c < columns; ++c) {
    add_line(blocks_of(puzzle.column_clues[c]), puzzle.rows,
             [&](std::size_t r) { return r * columns + c; });
  }
  std::vector<int> cells(columns * puzzle.rows, -1);  // -1 unknown, else 0 or 1
  for (bool changed = true; changed;) {
    changed = false;
    for (const Line& line : lines) {
      const std::size_t length = line.cells.size();
      std::uint64_t always = (std::uint64_t{1} << length) - 1;
      std::uint64_t never = always;
      bool any = false;
      std::uint64_t known_filled = 0;
      std::uint64_t known_empty = 0;
      for (std::size_t i = 0; i < length; ++i) {
        const int known = cells[line.cells[i]];
        if (known == 1) known_filled |= std::uint64_t{1} << i;
        if (known == 0) known_empty |= std::uint64_t{1} << i;
      }
      for (const std::uint64_t fill : line.fills) {
        if ((fill & known_empty) != 0 || (fill & known_filled) != known_filled) continue;
        any = true;
        always &= fill;
        never &= ~fill;
      }
      if (!any) return false;
      for (std::size_t i = 0; i < length; ++i) {
        int& cell = cells[line.cells[i]];
        if (cell < 0 && (((always | never) >> i) & 1)) {
          cell = static_cast<int>((always >> i) & 1);
          changed = true;
        }
      }
    }
  }
  return std::none_of(cells.begin(), cells.end(), [](int cell) { return cell < 0; });
}

}  // namespace kv::test_kit

#endif  // KELVO_TESTS_SUPPORT_REFERENCE_SOLVER_H_
