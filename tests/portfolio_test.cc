#include "solve/portfolio.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "hint/hint.h"
#include "solve/grid.h"
#include "tests/support/random_puzzle.h"
#include "tests/support/reference_solver.h"

namespace kv::solve {
namespace {

using test_kit::random_puzzle;

// The solvers' tables are large: in static storage, as the programs keep search 0's. The
// portfolios run their searches one after another, which gives the answers of side by side.
std::array<Solver, 4> solvers;
InTurn in_turn;

// A portfolio of `searches` over the solvers above, in slices of `slice_work`, all searching from
// the first slice when `race` (so that small puzzles have them race too).
struct Searches {
  Portfolio portfolio{solvers[0]};
  Searches(std::uint32_t searches, std::uint64_t slice_work = kSliceWork, bool race = false) {
    for (std::uint32_t i = 1; i < searches; ++i) portfolio.add_search(solvers[i], in_turn);
    portfolio.set_slices(slice_work, race ? 0 : kSlicesAlone);
  }
};

void run_to_end(Portfolio& portfolio) {
  while (portfolio.run(kSliceWork) == SearchState::kSearching) {
  }
}

struct Answer {
  Verdict verdict;
  std::vector<Grid> solutions;
  std::uint32_t winner;
};

Answer answer_of(const Puzzle& puzzle, std::uint32_t searches) {
  Searches made(searches);
  made.portfolio.start(puzzle);
  run_to_end(made.portfolio);
  const std::span<const Grid> found = made.portfolio.solutions();
  return Answer{made.portfolio.verdict(), {found.begin(), found.end()}, made.portfolio.winner()};
}

// Random puzzles that keep the first search some slices (random 24 x 24 at 0.42 take it 15 to 60
// ms), so that the others start and catch up; and small ones that line logic settles, or not.
struct RandomCase {
  std::uint64_t seed;
  std::uint8_t columns;
  std::uint8_t rows;
  unsigned per_mille;
};
constexpr std::array kSlowCases{
    RandomCase{1, 24, 24, 420},  RandomCase{3, 24, 24, 420}, RandomCase{4, 24, 24, 420},
    RandomCase{10, 24, 24, 420}, RandomCase{3, 30, 30, 420}, RandomCase{5, 12, 12, 500},
    RandomCase{2, 30, 30, 600},
};

TEST(Portfolio, GivesTheSameVerdictForAnyNumberOfSearches) {
  bool others_won = false;
  for (const RandomCase& shape : kSlowCases) {
    const Puzzle puzzle =
        random_puzzle(shape.seed, shape.columns, shape.rows, shape.per_mille).puzzle;
    const Answer alone = answer_of(puzzle, 1);
    EXPECT_EQ(alone.winner, 0u);
    for (std::uint32_t searches = 2; searches <= 3; ++searches) {
      const Answer answer = answer_of(puzzle, searches);
      EXPECT_EQ(answer.verdict, alone.verdict) << "seed " << shape.seed << ", " << searches;
      ASSERT_EQ(answer.solutions.size(), alone.solutions.size());
      for (const Grid& solution : answer.solutions) EXPECT_TRUE(grid_satisfies(puzzle, solution));
      if (answer.solutions.size() == 2) {
        EXPECT_NE(answer.solutions[0], answer.solutions[1]);
      }
      others_won |= answer.winner != 0;
      // With as many searches, the same answer again.
      const Answer again = answer_of(puzzle, searches);
      EXPECT_EQ(again.solutions, answer.solutions);
      EXPECT_EQ(again.winner, answer.winner);
    }
  }
  EXPECT_TRUE(others_won);  // the cases mean something only if the others take part
}

// A puzzle that search 0 settles within its first slice: the others never start, and the answer
// is search 0's, solutions and all.
TEST(Portfolio, LeavesTheOthersUnstartedWhenTheFirstSliceSettlesThePuzzle) {
  static std::array<Solver, 2> unused;
  const Puzzle puzzle = random_puzzle(3, 15, 15, 420).puzzle;  // 21 guesses, 6 conflicts
  Portfolio portfolio(solvers[0]);
  for (Solver& solver : unused) portfolio.add_search(solver, in_turn);
  portfolio.start(puzzle);
  run_to_end(portfolio);
  EXPECT_EQ(portfolio.verdict(), Verdict::kMoreThanOneSolution);
  EXPECT_EQ(portfolio.winner(), 0u);
  for (const Solver& solver : unused) EXPECT_EQ(solver.progress().cells_total, 0u);
  const Answer alone = answer_of(puzzle, 1);
  EXPECT_EQ(std::vector<Grid>(portfolio.solutions().begin(), portfolio.solutions().end()),
            alone.solutions);
}

// kv_hint over several searches racing in slices of a few units, so that any of them may win the
// verdict and each asks about its share of the cells, relative to the winner's first solution
// though its own blocking clause shuts out the grid it found first, with answers coming at
// different meetings as the slices differ: the open cells are exactly those where not all
// solutions agree, as trying every grid tells.
TEST(Portfolio, AnswersKvHintsQuestionsRelativeToOneFirstSolution) {
  struct Shape {
    std::uint8_t columns;
    std::uint8_t rows;
    unsigned per_mille;
  };
  std::size_t with_open_cells = 0;
  for (const Shape shape :
       {Shape{6, 6, 350}, Shape{6, 6, 500}, Shape{7, 6, 450}, Shape{5, 8, 400}}) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      const Puzzle puzzle = random_puzzle(seed, shape.columns, shape.rows, shape.per_mille).puzzle;
      std::vector<Grid> solutions;
      test_kit::brute_force(puzzle, solutions, 1u << 20);
      if (solutions.size() < 2) continue;
      ++with_open_cells;
      Grid open;
      for (const Grid& solution : solutions) {
        for (std::size_t r = 0; r < puzzle.rows; ++r) {
          open.rows[r] |= solution.rows[r] ^ solutions[0].rows[r];
        }
      }
      // The cells asked of every search, or dealt round from the first answer on.
      for (const unsigned dealt_below : {0u, 10000u}) {
        for (std::uint32_t searches = 2; searches <= 4; ++searches) {
          for (const std::uint64_t slice_work : {1, 3, 7, 40}) {
            Searches made(searches, slice_work, true);
            made.portfolio.set_dealt_below(dealt_below);
            hint::HintSearch search(made.portfolio);
            search.start(puzzle);
            while (search.run(slice_work) == SearchState::kSearching) {
            }
            const hint::Findings& findings = search.findings();
            ASSERT_EQ(findings.grade, hint::Grade::kOpenCells) << "seed " << seed;
            unsigned count = 0;
            for (std::size_t r = 0; r < puzzle.rows; ++r) {
              const std::uint64_t line = (std::uint64_t{1} << puzzle.columns) - 1;
              EXPECT_EQ(line & ~(findings.shown.filled[r] | findings.shown.empty[r]), open.rows[r])
                  << "seed " << seed << ", row " << r << ", " << searches << " searches, slices of "
                  << slice_work << ", dealt below " << dealt_below;
              count += static_cast<unsigned>(std::popcount(open.rows[r]));
            }
            EXPECT_EQ(findings.open_cells, count) << "seed " << seed;
          }
        }
      }
    }
  }
  EXPECT_GT(with_open_cells, 40u);
}

}  // namespace
}  // namespace kv::solve
