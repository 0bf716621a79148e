// Fuzz target: any bytes as a puzzle file, through the puzzle file reader and the solver, with a
// bound on the work for each input (a search that needs more gives up without a verdict).
//
// What must hold for every input whose clue lists were read and whose search ended in time:
// - clues that fail the clue check have no solution;
// - the solutions match the verdict: none, one, or two for more than one;
// - every grid satisfies every clue, has no cell outside the puzzle, and two grids differ;
// - the file of solutions is the clue bytes as read, then one cell grid per solution;
// - on tiny puzzles (at most 20 cells, no line longer than 16) the verdict is the one found by
//   trying every grid, and "line by line" is what repeating a line solver that enumerates every
//   placement of each line settles.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "puzzle/puzzle_format.h"
#include "solve/grid.h"
#include "solve/report.h"
#include "solve/solver.h"
#include "tests/support/memory_stream.h"

namespace {

using kv::Puzzle;
using kv::solve::Grid;
using kv::solve::Verdict;

constexpr std::uint64_t kWorkPerRun = 1024;
constexpr std::uint64_t kWorkPerInput = 256 * 1024;
constexpr std::size_t kMaxBruteForceCells = 20;
constexpr std::size_t kMaxBruteForceLine = 16;

kv::solve::Solver g_solver;

// The non-zero clue numbers of a line.
template <std::size_t Capacity>
std::vector<unsigned> blocks_of(const kv::ClueList<Capacity>& list) {
  std::vector<unsigned> blocks;
  for (const std::uint8_t number : list.numbers()) {
    if (number != 0) blocks.push_back(number);
  }
  return blocks;
}

// The runs of filled cells of `pattern`, `length` cells from bit 0.
std::vector<unsigned> runs_of(std::uint32_t pattern, std::size_t length) {
  std::vector<unsigned> runs;
  unsigned run = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length && ((pattern >> i) & 1) != 0) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  return runs;
}

// Every filling of a line of `length` cells that makes its blocks.
std::vector<std::uint32_t> placements(const std::vector<unsigned>& blocks, std::size_t length) {
  std::vector<std::uint32_t> found;
  for (std::uint32_t pattern = 0; pattern < (std::uint32_t{1} << length); ++pattern) {
    if (runs_of(pattern, length) == blocks) found.push_back(pattern);
  }
  return found;
}

struct Reference {
  std::size_t solutions = 0;  // counted up to 2
  bool line_by_line = false;  // the enumerating line solver settles every cell
};

// The verdict of a tiny puzzle found the slow way.
Reference solve_by_enumeration(const Puzzle& puzzle) {
  const std::size_t columns = puzzle.columns;
  const std::size_t rows = puzzle.rows;
  std::vector<std::vector<std::uint32_t>> row_placements;
  std::vector<std::vector<std::uint32_t>> column_placements;
  for (std::size_t r = 0; r < rows; ++r) {
    row_placements.push_back(placements(blocks_of(puzzle.row_clues[r]), columns));
  }
  for (std::size_t c = 0; c < columns; ++c) {
    column_placements.push_back(placements(blocks_of(puzzle.column_clues[c]), rows));
  }

  // Every grid of row placements, each column checked once the grid is whole.
  Reference reference;
  std::vector<std::uint32_t> grid_rows(rows);
  auto search = [&](auto&& self, std::size_t r) -> void {
    if (reference.solutions >= 2) return;
    if (r == rows) {
      for (std::size_t c = 0; c < columns; ++c) {
        std::uint32_t column = 0;
        for (std::size_t i = 0; i < rows; ++i) column |= ((grid_rows[i] >> c) & 1) << i;
        if (runs_of(column, rows) != blocks_of(puzzle.column_clues[c])) return;
      }
      ++reference.solutions;
      return;
    }
    for (const std::uint32_t placement : row_placements[r]) {
      grid_rows[r] = placement;
      self(self, r + 1);
    }
  };
  search(search, 0);

  // Line logic: the cells that agree in every placement that agrees with the known cells.
  std::vector<std::uint32_t> known_rows(rows, 0);
  std::vector<std::uint32_t> filled_rows(rows, 0);
  const std::uint32_t full_row = (std::uint32_t{1} << columns) - 1;
  auto settle = [](const std::vector<std::uint32_t>& candidates, std::uint32_t& known,
                   std::uint32_t& filled, std::uint32_t full) {
    std::uint32_t all_filled = full;
    std::uint32_t all_empty = full;
    bool any = false;
    for (const std::uint32_t placement : candidates) {
      if ((placement & known) != (filled & known)) continue;
      any = true;
      all_filled &= placement;
      all_empty &= ~placement;
    }
    if (!any) return false;
    known |= all_filled | all_empty;
    filled |= all_filled;
    return true;
  };
  bool changed = true;
  while (changed) {
    changed = false;
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint32_t before = known_rows[r];
      if (!settle(row_placements[r], known_rows[r], filled_rows[r], full_row)) return reference;
      changed |= known_rows[r] != before;
    }
    for (std::size_t c = 0; c < columns; ++c) {
      std::uint32_t known = 0;
      std::uint32_t filled = 0;
      for (std::size_t r = 0; r < rows; ++r) {
        known |= ((known_rows[r] >> c) & 1) << r;
        filled |= ((filled_rows[r] >> c) & 1) << r;
      }
      const std::uint32_t before = known;
      if (!settle(column_placements[c], known, filled, (std::uint32_t{1} << rows) - 1)) {
        return reference;
      }
      changed |= known != before;
      for (std::size_t r = 0; r < rows; ++r) {
        known_rows[r] |= ((known >> r) & 1) << c;
        filled_rows[r] |= ((filled >> r) & 1) << c;
      }
    }
  }
  reference.line_by_line = true;
  for (std::size_t r = 0; r < rows; ++r) reference.line_by_line &= known_rows[r] == full_row;
  return reference;
}

bool same_cells(const Puzzle& puzzle, const Grid& a, const Grid& b) {
  const std::uint64_t width = puzzle.columns == 0 ? 0 : ~std::uint64_t{0} >> (64 - puzzle.columns);
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    if ((a.rows[r] & width) != (b.rows[r] & width)) return false;
  }
  return true;
}

bool inside_puzzle(const Puzzle& puzzle, const Grid& grid) {
  const std::uint64_t width = puzzle.columns == 0 ? 0 : ~std::uint64_t{0} >> (64 - puzzle.columns);
  for (std::size_t r = 0; r < grid.rows.size(); ++r) {
    if ((grid.rows[r] & ~(r < puzzle.rows ? width : 0)) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  kv::test_kit::MemoryInput input(file);
  Puzzle puzzle;
  if (kv::read_clues(input, puzzle) != kv::ClueReadOutcome::kRead) return 0;
  const std::string_view clue_bytes = file.substr(0, input.consumed());

  g_solver.start(puzzle);
  std::uint64_t work = 0;
  while (g_solver.run(kWorkPerRun) == kv::solve::SearchState::kSearching) {
    work += kWorkPerRun;
    if (work >= kWorkPerInput) return 0;
  }
  const Verdict verdict = g_solver.verdict();
  const std::span<const Grid> solutions = g_solver.solutions();

  if (!kv::solve::check_clues(puzzle).passed()) KV_FUZZ_CHECK(verdict == Verdict::kNoSolution);
  switch (verdict) {
    case Verdict::kNoSolution:
      KV_FUZZ_CHECK(solutions.empty());
      break;
    case Verdict::kOneSolutionLineByLine:
    case Verdict::kOneSolutionNeedsGuesses:
      KV_FUZZ_CHECK(solutions.size() == 1);
      break;
    case Verdict::kMoreThanOneSolution:
      KV_FUZZ_CHECK(solutions.size() == 2);
      KV_FUZZ_CHECK(!same_cells(puzzle, solutions[0], solutions[1]));
      break;
  }
  for (const Grid& solution : solutions) {
    KV_FUZZ_CHECK(kv::solve::grid_satisfies(puzzle, solution));
    KV_FUZZ_CHECK(inside_puzzle(puzzle, solution));
  }

  kv::test_kit::MemoryOutput solved;
  KV_FUZZ_CHECK(kv::solve::write_solutions(puzzle, solutions, solved));
  const std::size_t grid_bytes = kv::bytes_per_row(puzzle.columns) * puzzle.rows;
  KV_FUZZ_CHECK(solved.bytes().size() == clue_bytes.size() + solutions.size() * grid_bytes);
  KV_FUZZ_CHECK(std::string_view(solved.bytes()).substr(0, clue_bytes.size()) == clue_bytes);

  if (std::size_t{puzzle.columns} * puzzle.rows <= kMaxBruteForceCells &&
      puzzle.columns <= kMaxBruteForceLine && puzzle.rows <= kMaxBruteForceLine) {
    const Reference reference = solve_by_enumeration(puzzle);
    KV_FUZZ_CHECK(std::min<std::size_t>(solutions.size(), 2) == reference.solutions);
    if (reference.solutions == 1) {
      KV_FUZZ_CHECK(verdict == (reference.line_by_line ? Verdict::kOneSolutionLineByLine
                                                       : Verdict::kOneSolutionNeedsGuesses));
    }
  }
  return 0;
}
