#include "solve/line_solver.h"

#include <array>

namespace kv::solve {
namespace {

// Positions run from 0 to length + 1: position i stands before cell i. The line gets one extra
// cell at `length`, always empty, so that every block, the last one too, is followed by an empty
// cell; a block of b cells starting at s then takes positions s .. s + b + 1.

// Every position reachable from one in `seeds` by stepping from position i to i + 1 over cells i
// that may be empty (`may_be_empty`, bit i). Within each run of positions that are seeds or open,
// everything from the run's lowest seed up is reached: adding the seeds carries each run's lowest
// one through to the run's end, so the sum differs from the runs exactly there.
std::uint64_t reach_upward(std::uint64_t seeds, std::uint64_t may_be_empty) {
  const std::uint64_t runs = (may_be_empty << 1) | seeds;
  return (((runs + seeds) ^ runs) | seeds) & runs;
}

// The same downward: from position i + 1 to i over cell i. No carry runs downward, so this one
// doubles its steps: six shifts cover a line of 64.
std::uint64_t reach_downward(std::uint64_t seeds, std::uint64_t may_be_empty) {
  std::uint64_t open = may_be_empty;  // bit i: position i may be reached from i + 1
  std::uint64_t reached = seeds;
  for (unsigned step = 1; step < 64; step *= 2) {
    reached |= open & (reached >> step);
    open &= open >> step;
  }
  return reached;
}

// Bit s set when a run of `run` cells starting at s lies wholly in `cells`.
std::uint64_t run_starts(std::uint64_t cells, unsigned run) {
  std::uint64_t starts = cells;
  // Doubling: after covering `covered` cells, the next shift covers up to twice as many.
  unsigned covered = 1;
  while (covered < run) {
    const unsigned step = covered * 2 <= run ? covered : run - covered;
    starts &= starts >> step;
    covered += step;
  }
  return starts;
}

// Every cell covered by a block of `run` cells starting at one of `starts`.
std::uint64_t run_cover(std::uint64_t starts, unsigned run) {
  std::uint64_t cover = starts;
  unsigned covered = 1;
  while (covered < run) {
    const unsigned step = covered * 2 <= run ? covered : run - covered;
    cover |= cover << step;
    covered += step;
  }
  return cover;
}

}  // namespace

bool line_fits(std::span<const std::uint8_t> blocks, unsigned length, LineCells known) {
  const std::uint64_t line = (std::uint64_t{1} << length) - 1;
  const std::uint64_t may_be_empty = ~known.filled & (line | std::uint64_t{1} << length);
  const std::uint64_t may_be_filled = ~known.empty & line;
  std::uint64_t reached = reach_upward(1, may_be_empty);
  for (const std::uint8_t block : blocks) {
    const std::uint64_t starts = run_starts(may_be_filled, block) & (may_be_empty >> block);
    reached = reach_upward((reached & starts) << (block + 1), may_be_empty);
    if (reached == 0) return false;
  }
  return (reached >> (length + 1)) & 1;
}

bool solve_line(std::span<const std::uint8_t> blocks, unsigned length, LineCells known,
                LineCells& settled) {
  const std::uint64_t line = (std::uint64_t{1} << length) - 1;
  const std::uint64_t may_be_empty = ~known.filled & (line | std::uint64_t{1} << length);
  const std::uint64_t may_be_filled = ~known.empty & line;
  const std::size_t count = blocks.size();
  // The tables below are left unset past the line's blocks: every entry read is written first.

  // starts[j]: where block j may start on its own: its cells may be filled, the cell behind it
  // may be empty (the extra cell always may).
  std::array<std::uint64_t, kMaxLineBlocks> starts;
  for (std::size_t j = 0; j < count; ++j) {
    starts[j] = run_starts(may_be_filled, blocks[j]) & (may_be_empty >> blocks[j]);
  }

  // before[j]: positions i such that cells 0 .. i - 1 can hold blocks 0 .. j - 1 and nothing else.
  std::array<std::uint64_t, kMaxLineBlocks + 1> before;
  before[0] = reach_upward(1, may_be_empty);
  for (std::size_t j = 0; j < count; ++j) {
    before[j + 1] = reach_upward((before[j] & starts[j]) << (blocks[j] + 1), may_be_empty);
  }
  const std::uint64_t end = std::uint64_t{1} << (length + 1);
  if ((before[count] & end) == 0) return false;

  // after[j]: positions i such that cells i .. length can hold blocks j .. count - 1 and nothing
  // else.
  std::array<std::uint64_t, kMaxLineBlocks + 1> after;
  after[count] = reach_downward(end, may_be_empty);
  for (std::size_t j = count; j-- > 0;) {
    after[j] = reach_downward(starts[j] & (after[j + 1] >> (blocks[j] + 1)), may_be_empty);
  }

  std::uint64_t can_be_filled = 0;
  std::uint64_t can_be_empty = 0;
  for (std::size_t j = 0; j < count; ++j) {
    const std::uint64_t placed = starts[j] & before[j] & (after[j + 1] >> (blocks[j] + 1));
    can_be_filled |= run_cover(placed, blocks[j]);
    can_be_empty |= placed << blocks[j];  // the cell right behind the block
  }
  // A cell that no block's own gap takes: empty between blocks j - 1 and j.
  for (std::size_t j = 0; j <= count; ++j)
    can_be_empty |= before[j] & (after[j] >> 1) & may_be_empty;

  settled.filled = line & ~can_be_empty;
  settled.empty = line & ~can_be_filled;
  return true;
}

}  // namespace kv::solve
