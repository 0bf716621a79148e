#include "solve/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/medium_reference.h"
#include "tests/support/memory_stream.h"
#include "tests/support/picture.h"
#include "tests/support/random_puzzle.h"
#include "tests/support/reference_solver.h"

namespace kv::solve {
namespace {

// The solver's tables are large: one in static storage, as the program keeps it.
Solver solver;

struct Outcome {
  Verdict verdict;
  std::vector<Grid> solutions;
};

// Solves `puzzle` within `limits` in slices of `work`, checking what every answer must hold.
Outcome solve(const Puzzle& puzzle, std::uint64_t work = std::uint64_t{1} << 40,
              const SearchLimits& limits = SearchLimits{}) {
  solver.start(puzzle, limits);
  while (solver.run(work) == SearchState::kSearching) {
  }
  Outcome outcome{solver.verdict(), {solver.solutions().begin(), solver.solutions().end()}};
  const std::size_t expected = outcome.verdict == Verdict::kNoSolution            ? 0
                               : outcome.verdict == Verdict::kMoreThanOneSolution ? 2
                                                                                  : 1;
  EXPECT_EQ(outcome.solutions.size(), expected);
  for (const Grid& grid : outcome.solutions) EXPECT_TRUE(grid_satisfies(puzzle, grid));
  if (outcome.solutions.size() == 2) {
    EXPECT_NE(outcome.solutions[0], outcome.solutions[1]);
  }
  return outcome;
}

// The tests of the arena's paths run within the default limits and within the small ones, where
// ordinary searches restart, reduce their clauses, fill the arena and empty it.
struct LimitsCase {
  const char* name;
  SearchLimits limits;
  bool small;
};

void PrintTo(const LimitsCase& limits_case, std::ostream* out) { *out << limits_case.name; }

class SolverWithin : public testing::TestWithParam<LimitsCase> {
 protected:
  const SearchLimits& limits() const { return GetParam().limits; }
  bool small() const { return GetParam().small; }
};

INSTANTIATE_TEST_SUITE_P(Limits, SolverWithin,
                         testing::Values(LimitsCase{"Default", SearchLimits{}, false},
                                         LimitsCase{"Small", kSmallSearchLimits, true}),
                         [](const testing::TestParamInfo<LimitsCase>& info) {
                           return std::string(info.param.name);
                         });

// The learned clauses that the arena holds by a walk over it are as many as the search counts.
void expect_learned_count_matches_arena(const char* when) {
  EXPECT_EQ(solver.arena_census().learned_clauses, solver.statistics().learned_clauses) << when;
}

using test_kit::brute_force;
using test_kit::settles_line_by_line;

using test_kit::grid_of;

Puzzle puzzle_of(const std::vector<std::string>& picture) {
  return clues_of(grid_of(picture),
                  static_cast<std::uint8_t>(picture.empty() ? 0 : picture[0].size()),
                  static_cast<std::uint8_t>(picture.size()));
}

TEST(CheckClues, NamesLinesThatDoNotFitAndCountsCells) {
  Puzzle puzzle = puzzle_of({"#.#", "...", "###"});
  ClueCheck check = check_clues(puzzle);
  EXPECT_TRUE(check.passed());
  EXPECT_EQ(check.row_cells, 5u);
  EXPECT_EQ(check.column_cells, 5u);

  puzzle.row_clues[1] = {3, {1, 0, 2}};  // 1 + gap + 2 = 4 > 3; the zero takes no room
  puzzle.column_clues[2] = {2, {0, 3}};  // fits
  check = check_clues(puzzle);
  EXPECT_TRUE(check.row_does_not_fit[1]);
  EXPECT_FALSE(check.row_does_not_fit[0]);
  EXPECT_FALSE(check.column_does_not_fit[2]);
  EXPECT_TRUE(check.some_line_does_not_fit);
  EXPECT_FALSE(check.passed());

  puzzle = puzzle_of({"#.#", "...", "###"});
  puzzle.row_clues[1] = {1, {1}};
  check = check_clues(puzzle);
  EXPECT_FALSE(check.some_line_does_not_fit);
  EXPECT_EQ(check.row_cells, 6u);
  EXPECT_FALSE(check.passed());
}

TEST(Solver, FixturesOfEachVerdict) {
  // The worked example: line logic settles it.
  Outcome outcome = solve(puzzle_of({"##.#", "#...", "#.##"}));
  EXPECT_EQ(outcome.verdict, Verdict::kOneSolutionLineByLine);
  EXPECT_EQ(outcome.solutions[0], grid_of({"##.#", "#...", "#.##"}));

  // Two diagonals make the same clues.
  outcome = solve(puzzle_of({"#.", ".#"}));
  EXPECT_EQ(outcome.verdict, Verdict::kMoreThanOneSolution);

  // Every line fits and the cell counts agree, but no grid makes the clues: rows 2 / 0 / 1 1
  // against columns 1 / 2 / 1, whose 2 would need the empty middle row. Only the lines crossing
  // find it.
  Puzzle none = puzzle_of({"##.", "...", "#.#"});
  none.column_clues[0] = {1, {1}};
  none.column_clues[1] = {1, {2}};
  none.column_clues[2] = {1, {1}};
  ASSERT_TRUE(check_clues(none).passed());
  std::vector<Grid> found;
  ASSERT_EQ(brute_force(none, found, 1), 0u);
  EXPECT_EQ(solve(none).verdict, Verdict::kNoSolution);

  // Clues that fail the check have no solution, even if the solver is started on them.
  Puzzle unfit = puzzle_of({"#"});
  unfit.row_clues[0] = {1, {2}};
  EXPECT_EQ(solve(unfit).verdict, Verdict::kNoSolution);
}

TEST(Solver, EmptyGridsAndZeroClues) {
  struct Case {
    std::uint8_t columns;
    std::uint8_t rows;
    std::uint8_t clue;  // given to the first row and the first column, when they exist
    Verdict verdict;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, Verdict::kOneSolutionLineByLine},
      {0, 44, 0, Verdict::kOneSolutionLineByLine},
      {40, 0, 0, Verdict::kOneSolutionLineByLine},
      {0, 3, 1, Verdict::kNoSolution},  // a block in a row of no cells
      {5, 0, 1, Verdict::kNoSolution},
      {40, 44, 0, Verdict::kOneSolutionLineByLine},  // all empty, zeros written as clues
  };
  for (const Case& c : cases) {
    Puzzle puzzle;
    puzzle.columns = c.columns;
    puzzle.rows = c.rows;
    for (std::size_t r = 0; r < c.rows; ++r) puzzle.row_clues[r] = {1, {0}};
    for (std::size_t col = 0; col < c.columns; ++col) puzzle.column_clues[col] = {2, {0, 0}};
    if (c.rows > 0) puzzle.row_clues[0] = {1, {c.clue}};
    if (c.columns > 0) puzzle.column_clues[0] = {1, {c.clue}};
    const Outcome outcome = solve(puzzle);
    EXPECT_EQ(outcome.verdict, c.verdict) << int{c.columns} << "x" << int{c.rows};
    if (!outcome.solutions.empty()) {
      EXPECT_EQ(outcome.solutions[0], Grid{});
    }
  }
}

// Small puzzles of every kind against brute force: the clues of random grids (one solution or
// more), and the same with clues moved about (often none).
TEST(Solver, AgreesWithBruteForceOnSmallPuzzles) {
  test_kit::RandomBits bits(2024);
  int seen[4] = {};
  for (int round = 0; round < 3000; ++round) {
    const auto columns = static_cast<std::uint8_t>(1 + bits.next() % 5);
    const auto rows = static_cast<std::uint8_t>(1 + bits.next() % 5);
    Puzzle puzzle = test_kit::random_puzzle(bits.next(), columns, rows,
                                            200 + static_cast<unsigned>(bits.next() % 600))
                        .puzzle;
    // Changes that keep the cell counts (and mostly the fit): two rows swap their clues, or a
    // row its first and last number; a zero put in changes nothing; a number one more or less.
    const std::size_t r = bits.next() % rows;
    RowClueList& list = puzzle.row_clues[r];
    switch (round % 5) {
      case 1:
        std::swap(list, puzzle.row_clues[bits.next() % rows]);
        break;
      case 2:
        if (list.count > 1) std::swap(list.clues[0], list.clues[list.count - 1]);
        break;
      case 3:
        if (list.count < kMaxRowClues) list.clues[list.count++] = 0;
        break;
      case 4:
        if (list.count > 0) list.clues[bits.next() % list.count] += bits.chance(500) ? 1 : -1;
        break;
    }
    std::vector<Grid> found;
    const std::size_t count = brute_force(puzzle, found, 2);
    const Outcome outcome = solve(puzzle);
    ++seen[static_cast<int>(outcome.verdict)];
    if (count == 0) {
      ASSERT_EQ(outcome.verdict, Verdict::kNoSolution) << round;
    } else if (count == 1) {
      ASSERT_EQ(outcome.verdict, settles_line_by_line(puzzle) ? Verdict::kOneSolutionLineByLine
                                                              : Verdict::kOneSolutionNeedsGuesses)
          << round;
      ASSERT_EQ(outcome.solutions[0], found[0]) << round;
    } else {
      ASSERT_EQ(outcome.verdict, Verdict::kMoreThanOneSolution) << round;
    }
  }
  // The rounds reach every verdict but a guess, which puzzles this small never need.
  EXPECT_GT(seen[static_cast<int>(Verdict::kNoSolution)], 0);
  EXPECT_GT(seen[static_cast<int>(Verdict::kOneSolutionLineByLine)], 0);
  EXPECT_GT(seen[static_cast<int>(Verdict::kMoreThanOneSolution)], 0);
}

// Puzzles up to 15 x 15 against the plain reference (line logic and backtracking, no learning):
// the clues of random grids of every density, and the same with clues moved about, so that all
// four verdicts come up, the guesses too.
TEST_P(SolverWithin, AgreesWithThePlainReferenceOnMediumPuzzles) {
  test_kit::RandomBits bits(15);
  int seen[4] = {};
  Statistics total;
  for (int round = 0; round < 4000; ++round) {
    const auto columns = static_cast<std::uint8_t>(1 + bits.next() % 15);
    const auto rows = static_cast<std::uint8_t>(1 + bits.next() % 15);
    const auto per_mille = static_cast<unsigned>(150 + bits.next() % 700);
    Puzzle puzzle = test_kit::random_puzzle(bits.next(), columns, rows, per_mille).puzzle;
    if (round % 3 == 1) {
      // Two rows swap their clues: the cell counts still agree.
      std::swap(puzzle.row_clues[bits.next() % rows], puzzle.row_clues[bits.next() % rows]);
    } else if (round % 3 == 2) {
      // A column's first and last numbers change places.
      ColumnClueList& list = puzzle.column_clues[bits.next() % columns];
      if (list.count > 1) std::swap(list.clues[0], list.clues[list.count - 1]);
    }
    const test_kit::MediumAnswer reference = test_kit::MediumReference(puzzle).solve(100000);
    if (!reference.decided) continue;
    const Outcome outcome = solve(puzzle, std::uint64_t{1} << 40, limits());
    ++seen[static_cast<int>(outcome.verdict)];
    total.restarts += solver.statistics().restarts;
    total.reductions += solver.statistics().reductions;
    switch (reference.solutions) {
      case 0:
        ASSERT_EQ(outcome.verdict, Verdict::kNoSolution) << round;
        break;
      case 1:
        ASSERT_EQ(outcome.verdict, reference.line_by_line ? Verdict::kOneSolutionLineByLine
                                                          : Verdict::kOneSolutionNeedsGuesses)
            << round;
        ASSERT_EQ(outcome.solutions[0], reference.grids[0]) << round;
        break;
      default:
        ASSERT_EQ(outcome.verdict, Verdict::kMoreThanOneSolution) << round;
    }
  }
  for (const int count : seen) EXPECT_GT(count, 0);
  if (small()) {
    // Within the small limits some of them (about 30 puzzles) restart and reduce their clauses.
    EXPECT_GT(total.restarts, 0u);
    EXPECT_GT(total.reductions, 0u);
  }
}

// Solves `puzzle` in single units of work and, at every conflict, requires each learned clause
// of the arena to hold in each of `grids`, solutions of the puzzle: every such clause follows from
// the clues, and once the first solution is found from its blocking clause too, so that one grid
// aside. Walked that often, the arena shows each clause before a reduction can drop it. Gives how
// many clauses it met.
std::uint64_t expect_learned_clauses_hold(const Puzzle& puzzle, std::span<const Grid> grids,
                                          const SearchLimits& limits) {
  const auto holds_in = [&](std::span<const std::uint32_t> clause, const Grid& grid) {
    return std::any_of(clause.begin(), clause.end(), [&](std::uint32_t literal) {
      const std::uint32_t cell = literal / 2;
      return grid.filled(cell / puzzle.columns, cell % puzzle.columns) == (literal % 2 == 0);
    });
  };
  std::uint64_t clauses_met = 0;
  solver.start(puzzle, limits);
  std::uint64_t conflicts = 0;
  for (bool searching = true; searching;) {
    searching = solver.run(1) == SearchState::kSearching;
    // Clauses come and go only at conflicts.
    if (solver.progress().conflicts == conflicts && searching) continue;
    conflicts = solver.progress().conflicts;
    const std::span<const Grid> found = solver.solutions();
    std::uint32_t cursor = 0;
    for (auto clause = solver.next_learned_clause(cursor); !clause.empty();
         clause = solver.next_learned_clause(cursor)) {
      ++clauses_met;
      for (const Grid& grid : grids) {
        if (!found.empty() && grid == found[0]) continue;
        if (holds_in(clause, grid)) continue;
        ADD_FAILURE() << "after " << conflicts << " conflicts, a learned clause of "
                      << clause.size() << " literals that a solution breaks";
        return clauses_met;
      }
    }
  }
  return clauses_met;
}

// Small puzzles, with all their solutions listed by the plain reference: each learned clause holds
// in all of them (the first found aside, once it is shut out). Puzzles of a few cells learn no
// clause of two literals; these, up to 12 x 12, learn thousands (and within the small limits
// reduce them and demote their glue).
TEST_P(SolverWithin, LearnedClausesHoldInEverySolution) {
  test_kit::RandomBits bits(25);
  std::uint64_t clauses_met = 0;
  for (int round = 0; round < 1000; ++round) {
    const auto columns = static_cast<std::uint8_t>(6 + bits.next() % 7);
    const auto rows = static_cast<std::uint8_t>(6 + bits.next() % 7);
    Puzzle puzzle = test_kit::random_puzzle(bits.next(), columns, rows,
                                            300 + static_cast<unsigned>(bits.next() % 400))
                        .puzzle;
    if (round % 2 == 1) std::swap(puzzle.row_clues[0], puzzle.row_clues[bits.next() % rows]);
    constexpr std::size_t kMostSolutions = 100;
    const test_kit::MediumAnswer every =
        test_kit::MediumReference(puzzle).solve(20000, kMostSolutions + 1);
    if (!every.decided || every.solutions > kMostSolutions) continue;
    clauses_met += expect_learned_clauses_hold(puzzle, every.grids, limits());
    if (HasFailure()) return;
    ASSERT_EQ(solver.solutions().size(), std::min<std::size_t>(every.solutions, 2)) << round;
  }
  EXPECT_GT(clauses_met, 1000u);
}

// The plain reference itself against trying every grid, on puzzles small enough for that.
TEST(MediumReference, AgreesWithBruteForce) {
  test_kit::RandomBits bits(16);
  for (int round = 0; round < 1500; ++round) {
    const auto columns = static_cast<std::uint8_t>(1 + bits.next() % 5);
    const auto rows = static_cast<std::uint8_t>(1 + bits.next() % 4);
    Puzzle puzzle = test_kit::random_puzzle(bits.next(), columns, rows,
                                            200 + static_cast<unsigned>(bits.next() % 600))
                        .puzzle;
    if (round % 2 == 1) std::swap(puzzle.row_clues[0], puzzle.row_clues[bits.next() % rows]);
    std::vector<Grid> found;
    const std::size_t count = brute_force(puzzle, found, 2);
    const test_kit::MediumAnswer reference = test_kit::MediumReference(puzzle).solve(100000);
    ASSERT_TRUE(reference.decided) << round;
    ASSERT_EQ(reference.solutions, count) << round;
    if (count == 1) {
      ASSERT_EQ(reference.grids[0], found[0]) << round;
      ASSERT_EQ(reference.line_by_line, settles_line_by_line(puzzle)) << round;
    }
  }
}

// Random 10 x 10 grids: the verdict between line by line and a guess agrees with solving the
// lines by enumeration, and both kinds turn up.
TEST(Solver, LineByLineVerdictOnRandomGrids) {
  int line_by_line = 0;
  int needs_guesses = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    const test_kit::RandomPuzzle made = test_kit::random_puzzle(seed, 10, 10, 600);
    const Outcome outcome = solve(made.puzzle);
    if (outcome.verdict == Verdict::kMoreThanOneSolution) continue;
    ASSERT_NE(outcome.verdict, Verdict::kNoSolution);
    EXPECT_EQ(outcome.solutions[0], made.grid) << seed;
    const bool settles = settles_line_by_line(made.puzzle);
    EXPECT_EQ(outcome.verdict == Verdict::kOneSolutionLineByLine, settles) << seed;
    (settles ? line_by_line : needs_guesses)++;
  }
  EXPECT_GT(line_by_line, 0);
  EXPECT_GT(needs_guesses, 0);
}

// A random grid's clues always have a solution; one solution is that grid; two are different
// grids that make the clues (checked in solve()).
TEST(Solver, RoundTripOfRandomGrids) {
  test_kit::RandomBits bits(7);
  for (int round = 0; round < 400; ++round) {
    const auto columns = static_cast<std::uint8_t>(1 + bits.next() % 25);
    const auto rows = static_cast<std::uint8_t>(1 + bits.next() % 25);
    const auto per_mille = static_cast<unsigned>(50 + bits.next() % 900);
    const test_kit::RandomPuzzle made =
        test_kit::random_puzzle(bits.next(), columns, rows, per_mille);
    const Outcome outcome = solve(made.puzzle);
    ASSERT_NE(outcome.verdict, Verdict::kNoSolution) << round;
    if (outcome.verdict != Verdict::kMoreThanOneSolution) {
      EXPECT_EQ(outcome.solutions[0], made.grid) << round;
    }
  }
  // The largest size, at densities where the search stays short.
  for (const unsigned per_mille : {150u, 300u, 700u, 850u}) {
    const test_kit::RandomPuzzle made =
        test_kit::random_puzzle(per_mille, kMaxColumns, kMaxRows, per_mille);
    const Outcome outcome = solve(made.puzzle);
    ASSERT_NE(outcome.verdict, Verdict::kNoSolution) << per_mille;
    if (outcome.verdict != Verdict::kMoreThanOneSolution) {
      EXPECT_EQ(outcome.solutions[0], made.grid) << per_mille;
    }
  }
}

// The search stops after each slice of work and goes on where it stopped: the smallest slices
// give the very answer one long slice gives.
TEST(Solver, GoesOnWhereItStopped) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    const Puzzle puzzle = test_kit::random_puzzle(seed, 20, 20, 500).puzzle;
    const Outcome whole = solve(puzzle);
    solver.start(puzzle);
    std::uint64_t slices = 0;
    std::uint64_t guesses = 0;
    while (solver.run(1) == SearchState::kSearching) {
      ++slices;
      const Progress progress = solver.progress();
      EXPECT_LE(progress.cells_settled, progress.cells_total);
      EXPECT_GE(progress.guesses, guesses);
      guesses = progress.guesses;
    }
    EXPECT_EQ(solver.verdict(), whole.verdict) << seed;
    EXPECT_TRUE(std::equal(solver.solutions().begin(), solver.solutions().end(),
                           whole.solutions.begin(), whole.solutions.end()));
    if (whole.verdict != Verdict::kOneSolutionLineByLine) {
      EXPECT_GT(slices, 1u) << seed;
    }
  }
}

// start() leaves nothing of the last search behind: a puzzle searched again after others, one of
// them long enough to restart and drop learned clauses, takes the very same search (guesses,
// conflicts, restarts and reductions) to the same answer, and a puzzle stopped half way does not
// leak into the next; nor do the limits of the search before.
TEST(Solver, EachStartIsAFreshSearch) {
  const Puzzle small = test_kit::random_puzzle(3, 20, 20, 500).puzzle;
  const Puzzle medium = test_kit::random_puzzle(4, 30, 30, 450).puzzle;
  const Puzzle other_size = test_kit::random_puzzle(9, 17, 23, 480).puzzle;
  struct Run {
    Outcome outcome;
    Progress progress;
    Statistics statistics;
  };
  auto run = [](const Puzzle& puzzle, const SearchLimits& limits = SearchLimits{}) {
    const Outcome outcome = solve(puzzle, std::uint64_t{1} << 40, limits);
    return Run{outcome, solver.progress(), solver.statistics()};
  };
  const Run first_small = run(small);
  const Run first_medium = run(medium);
  ASSERT_GT(first_small.progress.conflicts, 0u);
  ASSERT_GT(first_medium.statistics.restarts, 0u);
  ASSERT_GT(first_medium.statistics.reductions + first_medium.statistics.forced_reductions, 0u);
  const Run first_other = run(other_size);
  const Run first_medium_at_small_limits = run(medium, kSmallSearchLimits);
  ASSERT_GT(first_medium_at_small_limits.statistics.forced_reductions, 0u);
  // Half a search of the medium puzzle, then the others again.
  solver.start(medium);
  ASSERT_EQ(solver.run(first_medium.progress.guesses), SearchState::kSearching);
  for (const auto& [puzzle, limits, before] :
       {std::tuple{&small, SearchLimits{}, &first_small},
        {&other_size, SearchLimits{}, &first_other},
        {&medium, kSmallSearchLimits, &first_medium_at_small_limits},
        {&medium, SearchLimits{}, &first_medium},
        {&small, SearchLimits{}, &first_small}}) {
    const Run again = run(*puzzle, limits);
    EXPECT_EQ(again.outcome.verdict, before->outcome.verdict);
    EXPECT_EQ(again.outcome.solutions, before->outcome.solutions);
    EXPECT_EQ(again.progress.guesses, before->progress.guesses);
    EXPECT_EQ(again.progress.conflicts, before->progress.conflicts);
    EXPECT_EQ(again.statistics, before->statistics);
  }
}

// Random grids a little under half filled make long searches: thousands of conflicts, restarts,
// learned clauses dropped and the arena packed again; within the small limits the arena passes
// its high-water mark too and the glue outgrows its share. Up to the first such search among
// them: the answer stays sound, and the same in slices, by the very same search.
TEST_P(SolverWithin, LongSearchesStaySound) {
  int long_searches = 0;
  for (std::uint64_t seed = 1; seed <= 100 && long_searches == 0; ++seed) {
    const test_kit::RandomPuzzle made = test_kit::random_puzzle(seed, 25, 25, 450);
    const Outcome whole = solve(made.puzzle, std::uint64_t{1} << 40, limits());
    ASSERT_NE(whole.verdict, Verdict::kNoSolution) << seed;
    if (whole.verdict != Verdict::kMoreThanOneSolution) {
      EXPECT_EQ(whole.solutions[0], made.grid) << seed;
    }
    if (solver.progress().conflicts < 2500) continue;  // enough to drop learned clauses
    ++long_searches;
    const Statistics statistics = solver.statistics();
    EXPECT_GT(statistics.restarts, 0u) << seed;
    EXPECT_GT(statistics.reductions, 0u) << seed;
    if (small()) {
      EXPECT_GT(statistics.forced_reductions, 0u) << seed;
      EXPECT_GT(statistics.glue_demoted, 0u) << seed;
    }
    expect_learned_count_matches_arena("after a long search");
    const Outcome sliced = solve(made.puzzle, 1000, limits());
    EXPECT_EQ(sliced.verdict, whole.verdict);
    EXPECT_EQ(sliced.solutions, whole.solutions);
    EXPECT_EQ(solver.statistics(), statistics);
  }
  EXPECT_EQ(long_searches, 1);
}

// Demands for another solution stay for good, each a clause kept beside the learned ones. Ten of
// them on each of a few 40 x 44 puzzles, over the cells where the first two solutions agree and
// then one cell fewer each time (as kv_hint narrows down its open cells): every answer is a
// solution that differs from the first in a cell asked about, and the arena keeps every clause
// kept for good and counts its learned ones right. Within the small limits the kept clauses pass
// the arena's high-water mark, so that the reductions forced by it empty the arena of everything
// but them and the glue; their words stay within what the arena holds beside the glue's share and
// a learned and a blocking clause.
TEST_P(SolverWithin, DemandsStayForGood) {
  constexpr std::uint32_t kDemandWords = 18000;  // the kept clauses' words at most
  Statistics total;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    const Puzzle puzzle = test_kit::random_puzzle(seed, kMaxColumns, kMaxRows, 250).puzzle;
    Outcome outcome = solve(puzzle, std::uint64_t{1} << 40, limits());
    ASSERT_EQ(outcome.verdict, Verdict::kMoreThanOneSolution) << seed;
    const Grid first = outcome.solutions[0];
    Grid asked;
    std::uint32_t asked_cells = 0;
    for (std::uint32_t r = 0; r < kMaxRows; ++r) {
      for (std::uint32_t c = 0; c < kMaxColumns; ++c) {
        if (first.filled(r, c) != outcome.solutions[1].filled(r, c)) continue;
        asked.set(r, c, true);
        ++asked_cells;
      }
    }
    std::uint32_t kept_clauses = solver.arena_census().kept_clauses;
    // A demand's clause is its header and at most a literal for each cell asked about.
    for (std::uint32_t words = 0; words + 4 + asked_cells <= kDemandWords;) {
      words += 4 + asked_cells;
      solver.search_for_other(asked);
      while (solver.run(std::uint64_t{1} << 40) == SearchState::kSearching) {
      }
      ASSERT_EQ(solver.verdict(), Verdict::kMoreThanOneSolution) << seed;
      ASSERT_EQ(solver.solutions()[0], first);
      const Grid& other = solver.solutions()[1];
      EXPECT_TRUE(grid_satisfies(puzzle, other));
      bool narrowed = false;
      for (std::uint32_t r = 0; r < kMaxRows && !narrowed; ++r) {
        for (std::uint32_t c = 0; c < kMaxColumns && !narrowed; ++c) {
          if (!asked.filled(r, c) || other.filled(r, c) == first.filled(r, c)) continue;
          asked.set(r, c, false);
          --asked_cells;
          narrowed = true;
        }
      }
      ASSERT_TRUE(narrowed) << seed << ": the other solution differs in no cell asked about";
      // The kept clauses (the blocking one and the demands) only ever grow in number.
      const ArenaCensus census = solver.arena_census();
      ASSERT_GE(census.kept_clauses, kept_clauses) << seed << ": a clause kept for good dropped";
      kept_clauses = census.kept_clauses;
      expect_learned_count_matches_arena("after a demand");
    }
    total.forced_reductions += solver.statistics().forced_reductions;
    total.arena_emptied += solver.statistics().arena_emptied;
  }
  if (small()) {
    EXPECT_GT(total.forced_reductions, 0u);
    EXPECT_GT(total.arena_emptied, 0u);
  }
}

#if KV_SOLVER_CHECKED
// The checker of the checked build is no rubber stamp: a clause that does not follow, a grid that
// does not make the clues and a verdict without its refutation each end the program.
ProofCheck checker;

TEST(ProofCheckDeathTest, RefusesWhatDoesNotFollow) {
  // 2 x 2, the two diagonals: nothing follows from the clues alone.
  const Puzzle diagonals = puzzle_of({"#.", ".#"});
  const std::vector<Literal> top_left_filled = {Literal(0)};
  const std::vector<Literal> top_left_or_right = {Literal(0), Literal(2)};
  EXPECT_DEATH(
      {
        checker.start(diagonals);
        checker.learned(top_left_filled, false);
      },
      "a learned clause does not follow");
  EXPECT_DEATH(
      {
        checker.start(diagonals);
        checker.solution(grid_of({"##", ".."}));
      },
      "a grid that does not make the clues");
  EXPECT_DEATH(
      {
        checker.start(diagonals);
        checker.verdict(Verdict::kNoSolution, {});
      },
      "no solution, not refuted");
  EXPECT_DEATH(
      {
        checker.start(diagonals);
        checker.dropped(top_left_or_right);
      },
      "a clause dropped that was never learned");
  // A blocking clause before any solution, and one whose guess (top left empty) leads to the
  // other diagonal than the solution found.
  EXPECT_DEATH(
      {
        checker.start(diagonals);
        checker.learned(top_left_filled, true);
      },
      "a blocking clause out of turn");
  EXPECT_DEATH(
      {
        checker.start(diagonals);
        checker.solution(grid_of({"#.", ".#"}));
        checker.learned(top_left_filled, true);
      },
      "do not lead to the solution");
  // What does follow passes: one of the top row's two cells is filled.
  checker.start(diagonals);
  checker.learned(top_left_or_right, false);
  checker.solution(grid_of({"#.", ".#"}));
}

// Clauses of several literals on a 3 x 3 grid with one filled cell in each row and column (six
// solutions; literal 2 * cell for "filled", 2 * cell + 1 for "empty", cell = 3 * row + column).
// "Top left empty or the middle empty" is false in one solution alone, the diagonal: it almost
// follows and is refused, until the diagonal is found and shut out by that very clause. "Top left
// empty or row 2, column 3 filled" then follows, but only through the shutting-out clause; kept
// for good, that one may not be dropped, and a reduction must leave the kept clauses as they were.
TEST(ProofCheckDeathTest, ClausesThatFollowOnlyWithOthersHeld) {
  const Puzzle one_a_line = puzzle_of({"#..", ".#.", "..#"});
  const Grid diagonal = grid_of({"#..", ".#.", "..#"});
  const std::vector<Literal> top_left_or_middle_empty = {Literal(1), Literal(9)};
  const std::vector<Literal> top_left_empty_or_right_filled = {Literal(1), Literal(10)};
  EXPECT_DEATH(
      {
        checker.start(one_a_line);
        checker.learned(top_left_or_middle_empty, false);
      },
      "a learned clause does not follow");
  EXPECT_DEATH(
      {
        checker.start(one_a_line);
        checker.learned(top_left_empty_or_right_filled, false);
      },
      "a learned clause does not follow");
  const auto diagonal_shut_out = [&] {
    checker.start(one_a_line);
    checker.solution(diagonal);
    checker.learned(top_left_or_middle_empty, true);  // the guesses top left and middle filled
  };
  diagonal_shut_out();
  checker.learned(top_left_empty_or_right_filled, false);
  EXPECT_DEATH(
      {
        diagonal_shut_out();
        checker.dropped(top_left_or_middle_empty);
      },
      "a clause kept for good dropped");
  const ArenaCensus kept_one{1, 4, 0x1234, 0};
  EXPECT_DEATH(
      {
        diagonal_shut_out();
        checker.reduced(kept_one, ArenaCensus{}, 0, true);
      },
      "an emptied arena changed its kept clauses");
  EXPECT_DEATH(
      {
        diagonal_shut_out();
        checker.reduced(kept_one, kept_one, 1, false);
      },
      "a reduced arena holds 0 learned clauses, counted as 1");
  diagonal_shut_out();
  checker.reduced(kept_one, kept_one, 0, true);
}
#endif

// Every puzzle of the shared corpus, beside the clone: one solution, the grid stored behind its
// clues.
TEST(Solver, CorpusPuzzlesHaveTheirStoredSolution) {
  const std::filesystem::path corpus =
      std::filesystem::path(KV_SOURCE_DIR) / ".." / "shared" / "corpus";
  std::error_code error;
  if (!std::filesystem::is_directory(corpus, error)) GTEST_SKIP() << "no corpus at " << corpus;
  int solved = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".anl") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    test_kit::MemoryInput input(bytes);
    Puzzle puzzle;
    ASSERT_EQ(read_clues(input, puzzle), ClueReadOutcome::kRead) << entry.path();
    const std::size_t grid_bytes = bytes_per_row(puzzle.columns) * puzzle.rows;
    ASSERT_GE(bytes.size(), input.consumed() + grid_bytes) << entry.path();
    Grid stored;
    for (std::size_t r = 0; r < puzzle.rows; ++r) {
      const auto* row = reinterpret_cast<const std::uint8_t*>(bytes.data()) + input.consumed() +
                        r * bytes_per_row(puzzle.columns);
      for (std::size_t c = 0; c < puzzle.columns; ++c) {
        stored.set(r, c, cell_is_filled(std::span(row, bytes_per_row(puzzle.columns)), c + 1));
      }
    }
    const Outcome outcome = solve(puzzle);
    EXPECT_TRUE(outcome.verdict == Verdict::kOneSolutionLineByLine ||
                outcome.verdict == Verdict::kOneSolutionNeedsGuesses)
        << entry.path();
    if (!outcome.solutions.empty()) {
      EXPECT_EQ(outcome.solutions[0], stored) << entry.path();
    }
    ++solved;
  }
  EXPECT_GT(solved, 0);
}

}  // namespace
}  // namespace kv::solve
