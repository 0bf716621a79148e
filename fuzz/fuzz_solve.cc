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
//   placement of each line settles;
// - on puzzles up to 15 x 15 the verdict, "line by line" and a single solution are those of the
//   plain reference (line logic and backtracking without learning), when it decides within its
//   bound on guesses; when it lists them all (16 at most), every learned clause left in the arena
//   holds in each solution but the first found, which its blocking clause shuts out;
// - within the small limits (fuzz_search.h), after more than one solution: demands for another
//   one, narrowed a cell at a time, each answered by a solution that keeps the first and differs
//   from it in a cell asked about, or by none when no solution does (on tiny puzzles, as trying
//   every grid says); through them the arena keeps every clause kept for good and counts its
//   learned clauses right.
// In the checked build every learned clause and verdict is checked on the way as well.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_search.h"
#include "puzzle/puzzle_format.h"
#include "solve/grid.h"
#include "solve/report.h"
#include "solve/solver.h"
#include "tests/support/medium_reference.h"
#include "tests/support/memory_stream.h"
#include "tests/support/reference_solver.h"

namespace {

using kv::Puzzle;
using kv::solve::Grid;
using kv::solve::Verdict;

constexpr std::size_t kMaxReferenceLine = 15;
constexpr std::uint64_t kReferenceGuesses = 20000;
constexpr std::size_t kListedSolutions = 16;

kv::solve::Solver g_solver;

bool same_cells(const Puzzle& puzzle, const Grid& a, const Grid& b) {
  const std::uint64_t width = kv::fuzz::row_cells(puzzle);
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    if ((a.rows[r] & width) != (b.rows[r] & width)) return false;
  }
  return true;
}

bool inside_puzzle(const Puzzle& puzzle, const Grid& grid) {
  const std::uint64_t width = kv::fuzz::row_cells(puzzle);
  for (std::size_t r = 0; r < grid.rows.size(); ++r) {
    if ((grid.rows[r] & ~(r < puzzle.rows ? width : 0)) != 0) return false;
  }
  return true;
}

bool differs_in(const Puzzle& puzzle, const Grid& a, const Grid& b, const Grid& cells) {
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    if (((a.rows[r] ^ b.rows[r]) & cells.rows[r]) != 0) return true;
  }
  return false;
}

// After a verdict of more than one solution: asks for a solution that differs from the first in
// the cells where the first two agree, then again without the first cell where each answer
// differed, as kv_hint narrows its open cells but slower, so that the demands, kept for good,
// fill the arena (all within the work bound of one input, `work` so far). The small limits do not
// hold every demand that kv_hint could make of the largest puzzles: the demands stop while the kept
// clauses and the glue's share leave room for a learned and a blocking clause in the arena.
void ask_for_others(const Puzzle& puzzle, std::uint64_t& work) {
  constexpr kv::solve::SearchLimits kLimits = kv::solve::kSmallSearchLimits;
  constexpr std::uint64_t kKeptWords =
      kLimits.arena_words - kLimits.arena_words / 4 - kv::solve::kArenaReserve;
  const Grid first = g_solver.solutions()[0];
  Grid asked;
  const std::uint64_t width = kv::fuzz::row_cells(puzzle);
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    asked.rows[r] = width & ~(first.rows[r] ^ g_solver.solutions()[1].rows[r]);
  }
  std::uint32_t kept_clauses = g_solver.arena_census().kept_clauses;
  for (;;) {
    std::uint64_t asked_cells = 0;
    for (std::size_t r = 0; r < puzzle.rows; ++r) asked_cells += std::popcount(asked.rows[r]);
    // A demand's clause is its two-word header and at most a literal for each cell asked about.
    if (g_solver.arena_census().kept_words + 2 + asked_cells > kKeptWords) return;
    g_solver.search_for_other(asked);
    if (!kv::fuzz::ends_within_bound(g_solver, work)) return;
    const kv::solve::ArenaCensus census = g_solver.arena_census();
    KV_FUZZ_CHECK(census.kept_clauses >= kept_clauses);
    kept_clauses = census.kept_clauses;
    KV_FUZZ_CHECK(census.learned_clauses == g_solver.statistics().learned_clauses);
    const std::span<const Grid> solutions = g_solver.solutions();
    if (g_solver.verdict() == Verdict::kOneSolutionNeedsGuesses) {
      KV_FUZZ_CHECK(solutions.size() == 1 && same_cells(puzzle, solutions[0], first));
      if (kv::fuzz::small_enough_for_every_grid(puzzle)) {
        std::vector<Grid> found;
        kv::test_kit::brute_force(puzzle, found, std::size_t{1} << 20);
        for (const Grid& grid : found) KV_FUZZ_CHECK(!differs_in(puzzle, grid, first, asked));
      }
      return;
    }
    KV_FUZZ_CHECK(g_solver.verdict() == Verdict::kMoreThanOneSolution);
    KV_FUZZ_CHECK(solutions.size() == 2 && same_cells(puzzle, solutions[0], first));
    const Grid& other = solutions[1];
    KV_FUZZ_CHECK(kv::solve::grid_satisfies(puzzle, other) && inside_puzzle(puzzle, other));
    KV_FUZZ_CHECK(differs_in(puzzle, other, first, asked));
    for (std::size_t r = 0; r < puzzle.rows; ++r) {
      const std::uint64_t differing = (other.rows[r] ^ first.rows[r]) & asked.rows[r];
      if (differing == 0) continue;
      asked.rows[r] &= ~(differing & -differing);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  kv::test_kit::MemoryInput input(file);
  Puzzle puzzle;
  if (kv::read_clues(input, puzzle) != kv::ClueReadOutcome::kRead) return 0;
  const std::string_view clue_bytes = file.substr(0, input.consumed());

  g_solver.start(puzzle, kv::fuzz::limits_chosen_by(data, size));
  std::uint64_t work = 0;
  if (!kv::fuzz::ends_within_bound(g_solver, work)) return 0;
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

  if (kv::fuzz::small_enough_for_every_grid(puzzle)) {
    std::vector<Grid> found;
    const std::size_t reference_solutions = kv::test_kit::brute_force(puzzle, found, 2);
    KV_FUZZ_CHECK(std::min<std::size_t>(solutions.size(), 2) == reference_solutions);
    if (reference_solutions == 1) {
      KV_FUZZ_CHECK(verdict == (kv::test_kit::settles_line_by_line(puzzle)
                                    ? Verdict::kOneSolutionLineByLine
                                    : Verdict::kOneSolutionNeedsGuesses));
    }
  }

  if (puzzle.columns <= kMaxReferenceLine && puzzle.rows <= kMaxReferenceLine) {
    const kv::test_kit::MediumAnswer reference =
        kv::test_kit::MediumReference(puzzle).solve(kReferenceGuesses, kListedSolutions + 1);
    if (reference.decided) {
      KV_FUZZ_CHECK(std::min<std::size_t>(solutions.size(), 2) ==
                    std::min<std::size_t>(reference.solutions, 2));
      // With all the solutions listed, every learned clause left in the arena holds in each of
      // them, but the first found once its blocking clause shuts it out.
      if (reference.solutions <= kListedSolutions) {
        std::uint32_t cursor = 0;
        for (auto clause = g_solver.next_learned_clause(cursor); !clause.empty();
             clause = g_solver.next_learned_clause(cursor)) {
          for (const Grid& grid : reference.grids) {
            if (!solutions.empty() && same_cells(puzzle, grid, solutions[0])) continue;
            KV_FUZZ_CHECK(std::any_of(clause.begin(), clause.end(), [&](std::uint32_t literal) {
              const std::uint32_t cell = literal / 2;
              return grid.filled(cell / puzzle.columns, cell % puzzle.columns) ==
                     (literal % 2 == 0);
            }));
          }
        }
      }
      if (reference.solutions == 1) {
        KV_FUZZ_CHECK(verdict == (reference.line_by_line ? Verdict::kOneSolutionLineByLine
                                                         : Verdict::kOneSolutionNeedsGuesses));
        KV_FUZZ_CHECK(same_cells(puzzle, solutions[0], reference.grids[0]));
      }
    }
  }

  if (verdict == Verdict::kMoreThanOneSolution && kv::fuzz::chooses_small_limits(data, size)) {
    ask_for_others(puzzle, work);
  }
  return 0;
}
