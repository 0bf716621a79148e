#include "hint/witness.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "hint/hint.h"
#include "solve/portfolio.h"
#include "tests/support/random_puzzle.h"
#include "tests/support/reference_solver.h"

namespace kv::hint {
namespace {

using solve::Grid;
using test_kit::brute_force;
using test_kit::random_puzzle;

// The solvers' tables are large: made once in zeroed memory, as the programs make all but their
// first (the test program's static storage holds other tests' solvers).
solve::Solver* zeroed_solver() {
  void* const memory = std::calloc(1, sizeof(solve::Solver));
  return memory == nullptr ? nullptr : new (memory) solve::Solver;
}
solve::Solver& searcher(std::size_t index) {
  static std::array<solve::Solver*, 3> made{};
  if (made[index] == nullptr) made[index] = zeroed_solver();
  return *made[index];
}
solve::Solver& witness_solver(std::size_t index) {
  static std::array<solve::Solver*, 3> made{};
  if (made[index] == nullptr) made[index] = zeroed_solver();
  return *made[index];
}
solve::InTurn in_turn;

struct Shape {
  std::uint8_t columns;
  std::uint8_t rows;
  unsigned per_mille;
};
constexpr Shape kShapes[] = {{6, 6, 350}, {7, 6, 450}, {5, 8, 400}, {8, 5, 500}};

// The puzzles of kShapes with more than one solution, and all their solutions.
struct Case {
  Puzzle puzzle;
  std::vector<Grid> solutions;
};
const std::vector<Case>& cases_with_open_cells() {
  static const std::vector<Case> cases = [] {
    std::vector<Case> found;
    for (const Shape shape : kShapes) {
      for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        Case one{random_puzzle(seed, shape.columns, shape.rows, shape.per_mille).puzzle, {}};
        brute_force(one.puzzle, one.solutions, 1u << 20);
        if (one.solutions.size() >= 2) found.push_back(std::move(one));
      }
    }
    return found;
  }();
  return cases;
}

Grid open_cells_of(const Case& one) {
  Grid open;
  for (const Grid& solution : one.solutions) {
    for (std::size_t r = 0; r < one.puzzle.rows; ++r) {
      open.rows[r] |= solution.rows[r] ^ one.solutions[0].rows[r];
    }
  }
  return open;
}

Grid all_cells(const Puzzle& puzzle) {
  Grid all;
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    all.rows[r] = (std::uint64_t{1} << puzzle.columns) - 1;
  }
  return all;
}

// Held cells narrow the search to the solutions that have them so: it finds one that differs from
// S in the demanded cell exactly when there is one, by every solution of the puzzle.
TEST(SolverFixedCells, FindExactlyTheSolutionsThatKeepThem) {
  solve::Solver& solver = witness_solver(0);
  std::size_t found = 0;
  std::size_t none = 0;
  for (const Case& one : cases_with_open_cells()) {
    const Puzzle& puzzle = one.puzzle;
    const Grid& from = one.solutions.back();
    for (std::size_t cell = 0; cell < std::size_t{puzzle.columns} * puzzle.rows; cell += 3) {
      const std::size_t row = cell / puzzle.columns;
      const std::size_t column = cell % puzzle.columns;
      // Held: every cell at least 2 rows and 2 columns away, or every cell but the one asked.
      for (const std::size_t band : {std::size_t{1}, std::size_t{64}}) {
        Grid held;
        for (std::size_t r = 0; r < puzzle.rows; ++r) {
          for (std::size_t c = 0; c < puzzle.columns; ++c) {
            const bool near =
                r + band >= row && r <= row + band && c + band >= column && c <= column + band;
            held.set(r, c, band == 64 ? (r != row || c != column) : !near);
          }
        }
        bool exists = false;
        for (const Grid& solution : one.solutions) {
          bool keeps = solution.filled(row, column) != from.filled(row, column);
          for (std::size_t r = 0; r < puzzle.rows; ++r) {
            keeps &= ((solution.rows[r] ^ from.rows[r]) & held.rows[r]) == 0;
          }
          exists |= keeps;
        }
        Grid turned;
        turned.set(row, column, true);
        solver.start(puzzle);
        solver.fix_cells(held, from);
        solver.search_for_other(turned, from);
        while (solver.run(1u << 30) == solve::SearchState::kSearching) {
        }
        ASSERT_EQ(solver.verdict() == solve::Verdict::kMoreThanOneSolution, exists)
            << "cell " << row << "," << column << ", band " << band;
        if (!exists) {
          ++none;
          continue;
        }
        ++found;
        const Grid& other = solver.solutions()[1];
        EXPECT_TRUE(solve::grid_satisfies(puzzle, other));
        EXPECT_NE(other.filled(row, column), from.filled(row, column));
        for (std::size_t r = 0; r < puzzle.rows; ++r) {
          EXPECT_EQ((other.rows[r] ^ from.rows[r]) & held.rows[r], 0u);
        }
      }
    }
  }
  EXPECT_GT(found, 20u);
  EXPECT_GT(none, 20u);
}

// The witnesses take out open cells only, and the same ones however many solvers run the tries.
TEST(WitnessSearch, TakesOutOpenCellsOnlyAndTheSameWithAnyNumberOfSolvers) {
  std::size_t taken_in_all = 0;
  for (const Case& one : cases_with_open_cells()) {
    const Puzzle& puzzle = one.puzzle;
    const Grid open = open_cells_of(one);
    Grid taken_with_one;
    for (const std::uint32_t solvers : {1u, 3u}) {
      static WitnessSearch witnesses(&witness_solver(0));
      // The witnesses' solvers beyond the first, made as a round first needs them.
      witnesses.allow_solvers(
          solvers,
          [] {
            static std::size_t made = 0;
            return &witness_solver(++made);
          },
          in_turn);
      witnesses.set_settings(WitnessSettings{500, 1, 4096, 1});
      witnesses.start(puzzle, one.solutions[0]);
      witnesses.add_solution(one.solutions[0]);
      Grid fixed = all_cells(puzzle);
      witnesses.take_out(fixed);
      for (const Grid& witness : witnesses.found()) {
        EXPECT_TRUE(solve::grid_satisfies(puzzle, witness));
      }
      Grid taken;
      for (std::size_t r = 0; r < puzzle.rows; ++r) {
        taken.rows[r] = all_cells(puzzle).rows[r] & ~fixed.rows[r];
        EXPECT_EQ(taken.rows[r] & ~open.rows[r], 0u) << "row " << r;
        taken_in_all += static_cast<std::size_t>(std::popcount(taken.rows[r]));
      }
      if (solvers == 1) {
        taken_with_one = taken;
      } else {
        EXPECT_EQ(taken, taken_with_one);
      }
      // Nothing new to start from: nothing more is tried.
      const std::uint64_t tries = witnesses.tries();
      EXPECT_FALSE(witnesses.take_out(fixed));
      EXPECT_EQ(witnesses.tries(), tries);
    }
  }
  EXPECT_GT(taken_in_all, 100u);
}

// kv_hint's open cells with witnesses beside the questions, of one search or several, are the
// cells where some solution differs from the first, whatever the witnesses find.
TEST(HintWitnesses, LeaveTheOpenCellsAsTheyAre) {
  struct Setting {
    WitnessSettings witnesses;
    std::uint32_t searches;
  };
  constexpr Setting kSettings[] = {
      {{500, 1, 4096, 0}, 1},  // small bands, one search
      {{500, 3, 1, 2}, 1},     // a budget too small to find any
      {{500, 1, 4096, 2}, 3},  // several searches, tries of three starts
      {{3, 2, 4096, 0}, 3},    // only once few cells are left
  };
  for (const Case& one : cases_with_open_cells()) {
    const Grid open = open_cells_of(one);
    for (const Setting& setting : kSettings) {
      solve::Portfolio portfolio(searcher(0));
      for (std::uint32_t i = 1; i < setting.searches; ++i) {
        portfolio.add_search(searcher(i), in_turn);
      }
      portfolio.set_slices(7, 0);
      static WitnessSearch witnesses(&witness_solver(0));
      witnesses.set_settings(setting.witnesses);
      static std::optional<HintSearch> search;
      search.emplace(portfolio);
      search->use_witnesses(&witnesses);
      search->start(one.puzzle);
      while (search->run(7) == solve::SearchState::kSearching) {
      }
      const Findings& findings = search->findings();
      ASSERT_EQ(findings.grade, Grade::kOpenCells);
      unsigned count = 0;
      for (std::size_t r = 0; r < one.puzzle.rows; ++r) {
        const std::uint64_t line = (std::uint64_t{1} << one.puzzle.columns) - 1;
        EXPECT_EQ(line & ~(findings.shown.filled[r] | findings.shown.empty[r]), open.rows[r])
            << "row " << r << ", " << setting.searches << " searches, band "
            << setting.witnesses.band;
        count += static_cast<unsigned>(std::popcount(open.rows[r]));
      }
      EXPECT_EQ(findings.open_cells, count);
    }
  }
}

}  // namespace
}  // namespace kv::hint
