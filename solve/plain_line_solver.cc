#include "solve/plain_line_solver.h"

#include <array>

namespace kv::solve {

bool plain_settle_line(std::span<const std::uint8_t> blocks, std::span<std::uint8_t> cells) {
  const std::size_t length = cells.size();
  const std::size_t count = blocks.size();
  if (length > kPlainMaxLength || count > kPlainMaxBlocks) return false;
  const auto may_fill = [&](std::size_t i) { return cells[i] != kPlainEmpty; };
  const auto may_empty = [&](std::size_t i) { return cells[i] != kPlainFilled; };
  // fill_run[i]: how many cells in front of position i may all be filled.
  std::array<std::size_t, kPlainMaxLength + 1> fill_run;
  fill_run[0] = 0;
  for (std::size_t i = 1; i <= length; ++i) fill_run[i] = may_fill(i - 1) ? fill_run[i - 1] + 1 : 0;
  // Whether cells from .. to - 1 may all be filled.
  const auto may_fill_run = [&](std::size_t from, std::size_t to) {
    return fill_run[to] >= to - from;
  };

  // front[j][i]: cells 0 .. i - 1 can hold blocks 0 .. j - 1 and nothing else. (The tables are
  // filled as far as the line needs, not cleared.)
  std::array<std::array<bool, kPlainMaxLength + 1>, kPlainMaxBlocks + 1> front;
  front[0][0] = true;
  for (std::size_t i = 1; i <= length; ++i) front[0][i] = front[0][i - 1] && may_empty(i - 1);
  for (std::size_t j = 1; j <= count; ++j) {
    const std::size_t block = blocks[j - 1];
    front[j][0] = false;
    for (std::size_t i = 1; i <= length; ++i) {
      // Cell i - 1 is empty, or block j - 1 ends there (with an empty cell in front of it, or
      // standing at the start as the first block).
      bool fits = may_empty(i - 1) && front[j][i - 1];
      if (!fits && i >= block && may_fill_run(i - block, i)) {
        const std::size_t start = i - block;
        fits = start == 0 ? j == 1 : may_empty(start - 1) && front[j - 1][start - 1];
      }
      front[j][i] = fits;
    }
  }
  if (!front[count][length]) return false;

  // back[j][i]: cells i .. length - 1 can hold blocks j .. count - 1 and nothing else.
  std::array<std::array<bool, kPlainMaxLength + 1>, kPlainMaxBlocks + 1> back;
  back[count][length] = true;
  for (std::size_t i = length; i-- > 0;) back[count][i] = back[count][i + 1] && may_empty(i);
  for (std::size_t j = count; j-- > 0;) {
    const std::size_t block = blocks[j];
    back[j][length] = false;
    for (std::size_t i = length; i-- > 0;) {
      bool fits = may_empty(i) && back[j][i + 1];
      if (!fits && i + block <= length && may_fill_run(i, i + block)) {
        const std::size_t end = i + block;
        fits = end == length ? j + 1 == count : may_empty(end) && back[j + 1][end + 1];
      }
      back[j][i] = fits;
    }
  }

  std::array<bool, kPlainMaxLength> can_fill{};
  std::array<bool, kPlainMaxLength> can_empty{};
  // Every start of every block, with what lies in front of it and behind it.
  for (std::size_t j = 0; j < count; ++j) {
    const std::size_t block = blocks[j];
    for (std::size_t start = 0; start + block <= length; ++start) {
      const std::size_t end = start + block;
      if (!may_fill_run(start, end)) continue;
      const bool in_front = start == 0 ? j == 0 : may_empty(start - 1) && front[j][start - 1];
      const bool behind = end == length ? j + 1 == count : may_empty(end) && back[j + 1][end + 1];
      if (!in_front || !behind) continue;
      for (std::size_t i = start; i < end; ++i) can_fill[i] = true;
    }
  }
  // A cell is empty in some placement when the blocks up to some j fit in front of it and the
  // rest behind it.
  for (std::size_t i = 0; i < length; ++i) {
    for (std::size_t j = 0; j <= count && !can_empty[i]; ++j) {
      can_empty[i] = may_empty(i) && front[j][i] && back[j][i + 1];
    }
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (!can_empty[i]) cells[i] = kPlainFilled;
    if (!can_fill[i]) cells[i] = kPlainEmpty;
  }
  return true;
}

}  // namespace kv::solve
