/*
 * Checks the hint search against slower, independent answers. Small random puzzles go through the
 * hint code and also through line logic by enumeration, a copying look-ahead, brute force or the
 * plain solver, and the two results must match cell for cell. Most of these tests reach the hint
 * code through hint_of, which drives one static search to its end and returns the findings by
 * value. That search is built over the same static solver that the grade test later starts
 * directly, so a hint search has to finish before the solver is used for anything else. The last
 * tests compare the printed report and the progress line byte for byte.
 */
#include "hint/hint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hint/report.h"
#include "make/make.h"
#include "puzzle/listing.h"
#include "tests/support/memory_stream.h"
#include "tests/support/random_puzzle.h"
#include "tests/support/reference_solver.h"

namespace kv::hint {
namespace {

using solve::Grid;
using test_kit::blocks_of;
using test_kit::brute_force;
using test_kit::random_puzzle;
using test_kit::RandomBits;
using test_kit::runs_of;
using test_kit::settles_line_by_line;

// The solver's tables are large: one in static storage, as the program keeps it.
solve::Solver solver;
// Each of these objects is built from the one above it. Statics in one file are initialized from
// top to bottom, so the three definitions must keep this order.
solve::Portfolio one_search(solver);
HintSearch search(one_search);

// The work amount limits one call of run(), not the whole search: the loop calls again until the
// state is no longer kSearching. A small amount therefore tests that the search can stop and go
// on. The findings are returned as a copy, so a later start() on the shared search does not alter
// what a test holds.
Findings hint_of(const Puzzle& puzzle, std::uint64_t work = std::uint64_t{1} << 40) {
  search.start(puzzle);
  while (search.run(work) == solve::SearchState::kSearching) {
  }
  return search.findings();
}

// A '#' is a filled cell and any other character an empty one. The width comes from the first
// string, so the picture needs at least one row, and rows of equal length.
Puzzle puzzle_of(const std::vector<std::string>& picture) {
  Grid grid;
  for (std::size_t r = 0; r < picture.size(); ++r) {
    for (std::size_t c = 0; c < picture[r].size(); ++c) grid.set(r, c, picture[r][c] == '#');
  }
  return solve::clues_of(grid, static_cast<std::uint8_t>(picture[0].size()),
                         static_cast<std::uint8_t>(picture.size()));
}

// ---- A plain reference for line logic and the look-ahead ----

// Cells as -1 (unknown), 0 (empty) or 1 (filled), row by row.
using Cells = std::vector<int>;

// Line logic by trying every fill of every line against the cells known, until nothing changes;
// false when some line has no fill left.
bool reference_line_logic(const Puzzle& puzzle, Cells& cells) {
  const std::size_t columns = puzzle.columns;
  // Bit i of a fill is cell i of the line, and cell_at turns i into an index into cells, so rows
  // and columns share this code. Each fill that agrees with the clue and the known cells clears
  // bits from both masks. With length 3 and the clue 2, the fills are 011 and 110: always ends as
  // 010 and never as 000, so only the middle cell is settled. The loop makes 2^length steps, which
  // limits it to short lines.
  const auto solve_line = [&](const std::vector<std::uint8_t>& blocks, std::size_t length,
                              auto cell_at, bool& changed) {
    std::uint64_t always = (std::uint64_t{1} << length) - 1;
    std::uint64_t never = always;
    bool any = false;
    for (std::uint64_t fill = 0; fill < (std::uint64_t{1} << length); ++fill) {
      bool agrees = runs_of(fill, static_cast<unsigned>(length)) == blocks;
      for (std::size_t i = 0; agrees && i < length; ++i) {
        const int known = cells[cell_at(i)];
        // An unknown cell (-1) agrees with either value; a known one must equal the fill's bit.
        agrees = known < 0 || known == static_cast<int>((fill >> i) & 1);
      }
      if (!agrees) continue;
      any = true;
      always &= fill;
      never &= ~fill;
    }
    // The test of any matters here: when no fill agreed, both masks still hold all their ones, and
    // every unknown cell would be written as filled.
    for (std::size_t i = 0; any && i < length; ++i) {
      int& cell = cells[cell_at(i)];
      // Only unknown cells are written, so changed is set at most once for each cell, and the
      // outer loop must come to an end.
      if (cell < 0 && (((always | never) >> i) & 1)) {
        cell = static_cast<int>((always >> i) & 1);
        changed = true;
      }
    }
    return any;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t r = 0; r < puzzle.rows; ++r) {
      // A line with no fill left ends the work at once, so after false the cells hold whatever was
      // settled up to then, not a finished board.
      if (!solve_line(
              blocks_of(puzzle.row_clues[r]), columns,
              [&](std::size_t c) { return r * columns + c; }, changed)) {
        return false;
      }
    }
    for (std::size_t c = 0; c < columns; ++c) {
      if (!solve_line(
              blocks_of(puzzle.column_clues[c]), puzzle.rows,
              [&](std::size_t r) { return r * columns + c; }, changed)) {
        return false;
      }
    }
  }
  return true;
}

// The look-ahead as its rule says, plainly: each open cell tried both ways on a copy, a
// contradiction settling it the other way, over and over until nothing changes.
void reference_look_ahead(const Puzzle& puzzle, Cells& cells) {
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t cell = 0; cell < cells.size(); ++cell) {
      if (cells[cell] >= 0) continue;
      // A contradiction with 1 proves the cell empty and one with 0 proves it filled, hence 1 -
      // tried. When neither try fails the cell stays open, and what the copies settled is thrown
      // away.
      for (const int tried : {1, 0}) {
        Cells copy = cells;
        copy[cell] = tried;
        if (reference_line_logic(puzzle, copy)) continue;
        cells[cell] = 1 - tried;
        // Line logic runs on the real cells at once, so the cells tried next start from the fuller
        // board. Should it fail, both values of the cell are impossible and the puzzle has no
        // solution. The assertion then leaves this helper only; the calling test goes on.
        ASSERT_TRUE(reference_line_logic(puzzle, cells));
        changed = true;
        break;
      }
    }
  }
}

// Joins the two bit masks of each row, where bit c is column c, into the references' form, so that
// boards can be compared with ==. A cell in neither mask stays -1.
Cells cells_of(const KnownCells& board, const Puzzle& puzzle) {
  Cells cells(std::size_t{puzzle.columns} * puzzle.rows, -1);
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    for (std::size_t c = 0; c < puzzle.columns; ++c) {
      if ((board.filled[r] >> c) & 1) cells[r * puzzle.columns + c] = 1;
      if ((board.empty[r] >> c) & 1) cells[r * puzzle.columns + c] = 0;
    }
  }
  return cells;
}

// ---- Line logic and the look-ahead ----

// Random puzzles small enough for the references: sizes and densities that give every grade.
struct RandomCase {
  std::uint8_t columns;
  std::uint8_t rows;
  unsigned per_mille;
  // Seeds run from 1 to this number. It falls as the sizes grow, because the line reference takes
  // 2^length steps for each line.
  std::uint64_t seeds;
};
constexpr RandomCase kRandomCases[] = {
    {4, 4, 500, 60}, {5, 5, 400, 60}, {5, 5, 550, 60},  {6, 5, 500, 60},
    {7, 6, 450, 40}, {8, 8, 550, 30}, {10, 9, 600, 20},
};

TEST(HintLineLogic, SettlesWhatTryingEveryFillOfEveryLineSettles) {
  for (const RandomCase& shape : kRandomCases) {
    for (std::uint64_t seed = 1; seed <= shape.seeds; ++seed) {
      const Puzzle puzzle = random_puzzle(seed, shape.columns, shape.rows, shape.per_mille).puzzle;
      KnownCells board;
      ASSERT_TRUE(settle_from_empty(line_clues_of(puzzle), board));
      Cells expected(std::size_t{puzzle.columns} * puzzle.rows, -1);
      ASSERT_TRUE(reference_line_logic(puzzle, expected));
      EXPECT_EQ(cells_of(board, puzzle), expected) << "seed " << seed;
      // A third opinion: the board is full exactly when the test kit's own line solver settles the
      // puzzle.
      EXPECT_EQ(known_cells(board, puzzle.rows) == expected.size(), settles_line_by_line(puzzle));
    }
  }
}

TEST(HintLineLogic, ReportsALineWithNoPlacement) {
  // Every row says 1, every column 2 in a 2 x 2: the rows hold two cells, the columns four.
  Puzzle puzzle = puzzle_of({"#.", ".#"});
  // The count of blocks comes first, then the blocks. Only the first column changes, from 1 to 2,
  // and that is enough: it fills both of its cells, each row then has its one cell, the second
  // column is left empty, and its clue of 1 has no place.
  puzzle.column_clues[0] = {1, {2}};
  KnownCells board;
  EXPECT_FALSE(settle_from_empty(line_clues_of(puzzle), board));
}

TEST(HintLookAhead, SettlesWhatThePlainRuleSettlesInAnyOrder) {
  // A fixed seed makes the shuffled orders the same in every run.
  RandomBits shuffle(7);
  for (const RandomCase& shape : kRandomCases) {
    for (std::uint64_t seed = 1; seed <= shape.seeds; ++seed) {
      const Puzzle puzzle = random_puzzle(seed, shape.columns, shape.rows, shape.per_mille).puzzle;
      const LineClues clues = line_clues_of(puzzle);
      KnownCells settled;
      ASSERT_TRUE(settle_from_empty(clues, settled));
      Cells expected = cells_of(settled, puzzle);
      reference_look_ahead(puzzle, expected);

      // Round 0 takes the cells in plain row order and the later rounds take shuffled ones. The
      // result must not depend on the order: a contradiction found on some board is still found
      // when more cells are known, so every order ends at the same cells.
      std::vector<std::uint16_t> order(expected.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint16_t>(i);
      for (int round = 0; round < 4; ++round) {
        // look_ahead writes into its board, so each round starts from a fresh copy of what line
        // logic settled.
        KnownCells board = settled;
        ASSERT_TRUE(look_ahead(clues, order, board));
        EXPECT_EQ(cells_of(board, puzzle), expected) << "seed " << seed << ", round " << round;
        // A Fisher-Yates shuffle: the last place of the first i takes a cell drawn from those i.
        for (std::size_t i = order.size(); i > 1; --i) {
          std::swap(order[i - 1], order[shuffle.next() % i]);
        }
      }
    }
  }
}

// ---- The open cells ----

// The cells that differ between some two of `solutions`, row by row.
Grid open_cells_of(const std::vector<Grid>& solutions, const Puzzle& puzzle) {
  Grid open;
  for (const Grid& solution : solutions) {
    for (std::size_t r = 0; r < puzzle.rows; ++r) {
      // Comparing with the first solution is enough: if two solutions differ in a cell, at least
      // one of them differs there from the first.
      open.rows[r] |= solution.rows[r] ^ solutions[0].rows[r];
    }
  }
  return open;
}

Grid open_cells_of(const Findings& findings, const Puzzle& puzzle) {
  Grid open;
  // The complement below also sets the bits past the last column, so the mask cuts them off;
  // otherwise they would count as open cells.
  const std::uint64_t line = (std::uint64_t{1} << puzzle.columns) - 1;
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    open.rows[r] = line & ~(findings.shown.filled[r] | findings.shown.empty[r]);
  }
  return open;
}

TEST(HintOpenCells, AreExactlyTheCellsNotTheSameInEverySolution) {
  std::size_t with_open_cells = 0;
  for (const RandomCase& shape : kRandomCases) {
    // This keeps the shapes up to 7 x 6 and leaves out 8 x 8 and 10 x 9.
    if (shape.columns * shape.rows > 42) continue;  // brute force over every fill of every row
    for (std::uint64_t seed = 1; seed <= shape.seeds; ++seed) {
      const Puzzle puzzle = random_puzzle(seed, shape.columns, shape.rows, shape.per_mille).puzzle;
      std::vector<Grid> solutions;
      brute_force(puzzle, solutions, 1u << 20);
      const Findings findings = hint_of(puzzle);
      if (solutions.size() < 2) {
        EXPECT_NE(findings.grade, Grade::kOpenCells) << "seed " << seed;
        continue;
      }
      ++with_open_cells;
      ASSERT_EQ(findings.grade, Grade::kOpenCells) << "seed " << seed;
      const Grid open = open_cells_of(solutions, puzzle);
      EXPECT_EQ(open_cells_of(findings, puzzle), open) << "seed " << seed;
      unsigned count = 0;
      for (std::size_t r = 0; r < puzzle.rows; ++r) count += std::popcount(open.rows[r]);
      EXPECT_EQ(findings.open_cells, count);
      // The known cells are the solutions' own.
      for (std::size_t r = 0; r < puzzle.rows; ++r) {
        // Outside the open cells the solutions agree, so the first one can stand for them all.
        EXPECT_EQ(findings.shown.filled[r], solutions[0].rows[r] & ~open.rows[r]);
      }
    }
  }
  EXPECT_GT(with_open_cells, 50u);  // the cases hold enough puzzles with open cells to mean much
}

// On larger puzzles: every open cell has a solution that differs from the picture there, and the
// fixed cells agree with every solution the search can find that differs elsewhere.
TEST(HintOpenCells, EachOpenCellHasASolutionThatDiffersThere) {
  // A second solver, so the hint search's own is left alone.
  static solve::Solver other;
  std::size_t open_cells = 0;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const Puzzle puzzle = random_puzzle(seed, 20, 18, 480).puzzle;
    const Findings findings = hint_of(puzzle);
    if (findings.grade != Grade::kOpenCells) continue;
    open_cells += findings.open_cells;
    const Grid open = open_cells_of(findings, puzzle);
    for (std::size_t r = 0; r < puzzle.rows; ++r) {
      for (std::size_t c = 0; c < puzzle.columns; ++c) {
        if (!open.filled(r, c)) continue;
        // The solver starts afresh for each open cell, so that its first solution is again the
        // picture in the findings. The difference asked for below is measured from that solution,
        // which is why the two are asserted equal first.
        other.start(puzzle);
        while (other.run(1u << 30) == solve::SearchState::kSearching) {
        }
        ASSERT_EQ(other.verdict(), solve::Verdict::kMoreThanOneSolution);
        ASSERT_EQ(other.solutions()[0], findings.picture);
        Grid cell;
        cell.set(r, c, true);
        // The grid marks the one cell where the next solution has to differ. The call only sets
        // the search up; run() must again be called until it finishes.
        other.search_for_other(cell);
        while (other.run(1u << 30) == solve::SearchState::kSearching) {
        }
        ASSERT_EQ(other.verdict(), solve::Verdict::kMoreThanOneSolution)
            << "seed " << seed << ", row " << r << ", column " << c;
        // A valid solution that differs from the picture in this cell proves that the cell is
        // open.
        EXPECT_TRUE(solve::grid_satisfies(puzzle, other.solutions()[1]));
        EXPECT_NE(other.solutions()[1].filled(r, c), findings.picture.filled(r, c));
      }
    }
  }
  // Seeds of another grade are skipped above, so this makes sure that enough cells were really
  // tested.
  EXPECT_GT(open_cells, 20u);
}

// ---- Grades and changes ----

// Whether a picture's clues make a fair puzzle, by the solver.
bool fair_by_solver(const Grid& picture, const Puzzle& puzzle) {
  static solve::Solver judge;
  judge.start(solve::clues_of(picture, puzzle.columns, puzzle.rows));
  while (judge.run(1u << 30) == solve::SearchState::kSearching) {
  }
  // The clues are taken from the picture itself, so a solution exists; fair means that it is the
  // only one and that line logic alone finds it.
  return judge.verdict() == solve::Verdict::kOneSolutionLineByLine;
}

// The picture is taken by value, so the caller's findings stay as they were. The span lets one
// change and a pair go through the same code.
Grid changed(Grid picture, std::span<const CellChange> changes) {
  for (const CellChange& change : changes) {
    // A change has to flip its cell: filling a filled cell or emptying an empty one fails here.
    EXPECT_NE(picture.filled(change.row, change.column), change.fills);
    picture.set(change.row, change.column, change.fills);
  }
  return picture;
}

TEST(HintGrade, AgreesWithTheSolverAndTheReferences) {
  for (const RandomCase& shape : kRandomCases) {
    for (std::uint64_t seed = 1; seed <= shape.seeds; ++seed) {
      const Puzzle puzzle = random_puzzle(seed, shape.columns, shape.rows, shape.per_mille).puzzle;
      const Findings findings = hint_of(puzzle, 64);  // in small slices: it goes on where it was
      // The shared solver can be started directly because hint_of has finished and its findings
      // are a copy.
      solver.start(puzzle);
      while (solver.run(1u << 30) == solve::SearchState::kSearching) {
      }
      Cells cells(std::size_t{puzzle.columns} * puzzle.rows, -1);
      reference_line_logic(puzzle, cells);
      const auto known = static_cast<unsigned>(
          std::count_if(cells.begin(), cells.end(), [](int cell) { return cell >= 0; }));
      // The line logic count must be right for every grade, so it is checked before the verdicts
      // part.
      EXPECT_EQ(findings.line_by_line, known);
      switch (solver.verdict()) {
        case solve::Verdict::kOneSolutionLineByLine:
          EXPECT_EQ(findings.grade, Grade::kLineByLine);
          break;
        case solve::Verdict::kOneSolutionNeedsGuesses:
          // The listing shows where line logic stalls; the look-ahead goes on from there.
          EXPECT_EQ(cells_of(findings.shown, puzzle), cells) << "seed " << seed;
          // This extends cells in place, so the comparison with the shown cells has to come before
          // it.
          reference_look_ahead(puzzle, cells);
          EXPECT_EQ(
              findings.with_look_ahead,
              static_cast<unsigned>(cells.size() - std::count(cells.begin(), cells.end(), -1)));
          // The solver has one verdict for puzzles that need guesses, and the look-ahead splits it
          // in two: no cell left at -1 means kLookAhead, some left means kGuessing.
          EXPECT_EQ(findings.grade, std::find(cells.begin(), cells.end(), -1) == cells.end()
                                        ? Grade::kLookAhead
                                        : Grade::kGuessing);
          break;
        case solve::Verdict::kMoreThanOneSolution:
          EXPECT_EQ(findings.grade, Grade::kOpenCells);
          break;
        case solve::Verdict::kNoSolution:
          EXPECT_EQ(findings.grade, Grade::kNoSolution);
          break;
      }
    }
  }
}

// Random puzzles with one solution are nearly always settled by the look-ahead; this one, 15 x 15,
// is not, and no change of one cell near its open cells makes it fair.
TEST(HintGrade, GuessingWhenTheLookAheadStalls) {
  const Puzzle puzzle = random_puzzle(224062, 15, 15, 520).puzzle;
  const Findings findings = hint_of(puzzle);
  EXPECT_EQ(findings.grade, Grade::kGuessing);
  EXPECT_EQ(findings.line_by_line, 5u);
  EXPECT_EQ(findings.with_look_ahead, 28u);
  EXPECT_EQ(findings.change_count, 0u);
  // Pairs are tried only when no single change was found, so this goes with the change count of 0.
  EXPECT_TRUE(findings.pairs_tried);
  // The look-ahead's cells in other orders.
  const LineClues clues = line_clues_of(puzzle);
  // The shown cells are where line logic stalls, 5 of 225, and so the look-ahead's starting point.
  // The run in plain row order sets the result that the shuffled orders must repeat.
  KnownCells expected = findings.shown;
  std::vector<std::uint16_t> order(225);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint16_t>(i);
  ASSERT_TRUE(look_ahead(clues, order, expected));
  RandomBits shuffle(11);
  for (int round = 0; round < 8; ++round) {
    for (std::size_t i = order.size(); i > 1; --i)
      std::swap(order[i - 1], order[shuffle.next() % i]);
    KnownCells board = findings.shown;
    ASSERT_TRUE(look_ahead(clues, order, board));
    EXPECT_EQ(board, expected) << "round " << round;
  }
  EXPECT_EQ(known_cells(expected, puzzle.rows), 28u);
}

// Every change found makes the picture fair; on small puzzles, they are the first fair ones in
// the order nearest to the open cells first, then row, then column: none was missed.
TEST(HintChanges, AreFairAndNoneNearerWasMissed) {
  std::size_t with_changes = 0;
  std::size_t with_pairs = 0;
  for (const RandomCase& shape : kRandomCases) {
    for (std::uint64_t seed = 1; seed <= shape.seeds; ++seed) {
      const Puzzle puzzle = random_puzzle(seed, shape.columns, shape.rows, shape.per_mille).puzzle;
      const Findings findings = hint_of(puzzle);
      // A puzzle that is already fair needs no change, and one without a solution has no picture
      // to change.
      if (findings.grade == Grade::kLineByLine || findings.grade == Grade::kNoSolution) {
        EXPECT_EQ(findings.change_count, 0u);
        EXPECT_FALSE(findings.pairs_tried);
        continue;
      }
      ASSERT_TRUE(solve::grid_satisfies(puzzle, findings.picture));
      // For puzzles with more than one solution these are the cells that differ between solutions;
      // for the other grades left here they are the cells line logic could not settle. Either way
      // at least one is open, so each cell gets a real distance below.
      const Grid open = open_cells_of(findings, puzzle);
      // Every cell, nearest first, and which of them a change makes fair.
      std::vector<std::pair<unsigned, CellChange>> order;
      for (std::size_t r = 0; r < puzzle.rows; ++r) {
        for (std::size_t c = 0; c < puzzle.columns; ++c) {
          unsigned nearest = ~0u;
          for (std::size_t r2 = 0; r2 < puzzle.rows; ++r2) {
            for (std::size_t c2 = 0; c2 < puzzle.columns; ++c2) {
              if (!open.filled(r2, c2)) continue;
              // Distance is counted in steps along rows and columns: from row 0, column 0 to an
              // open cell at row 2, column 1 it is 3, and an open cell itself is at 0.
              const auto steps =
                  static_cast<unsigned>(std::abs(int(r) - int(r2)) + std::abs(int(c) - int(c2)));
              nearest = std::min(nearest, steps);
            }
          }
          order.push_back(
              {nearest, CellChange{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(c),
                                   !findings.picture.filled(r, c)}});
        }
      }
      // The cells were added row by row, so a stable sort keeps row and then column order among
      // equal distances. A plain sort could mix them, and the list would no longer match the
      // search's.
      std::stable_sort(order.begin(), order.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<CellChange> expected;
      for (const auto& [distance, change] : order) {
        // The size is tested first, so once the list is full the remaining cells cost no solving.
        if (expected.size() < kMaxChanges &&
            settles_line_by_line(solve::clues_of(changed(findings.picture, std::span(&change, 1)),
                                                 puzzle.columns, puzzle.rows))) {
          expected.push_back(change);
        }
      }
      // Only the first change_count entries of the array hold changes.
      const std::vector<CellChange> found(findings.changes.begin(),
                                          findings.changes.begin() + findings.change_count);
      EXPECT_EQ(found, expected) << "seed " << seed;
      for (const CellChange& change : found) {
        // The expected list rests on the test kit's line solver, so the real solver confirms each
        // change as well.
        EXPECT_TRUE(fair_by_solver(changed(findings.picture, std::span(&change, 1)), puzzle));
      }
      with_changes += !found.empty();
      EXPECT_EQ(findings.pairs_tried, found.empty());
      for (std::size_t i = 0; i < findings.pair_count; ++i) {
        // Pairs are checked only for being fair and made of two different changes, not for being
        // the nearest ones.
        EXPECT_TRUE(fair_by_solver(changed(findings.picture, findings.pairs[i]), puzzle));
        EXPECT_NE(findings.pairs[i][0], findings.pairs[i][1]);
        ++with_pairs;
      }
    }
  }
  // These totals keep the test from passing on puzzles that had nothing to change.
  EXPECT_GT(with_changes, 20u);
  EXPECT_GT(with_pairs, 5u);
}

// ---- What it prints ----

std::string printed(const Puzzle& puzzle) {
  test_kit::MemoryOutput out;
  // The search runs even when check_clues has found fault with the clues, so cases without a
  // solution take the same path.
  EXPECT_TRUE(write_findings(puzzle, solve::check_clues(puzzle), hint_of(puzzle), out));
  return out.bytes();
}

// The 5 x 5 puzzle that needs a look-ahead, byte for byte.
TEST(HintReport, PrintsTheListingWithTheKnownCellsAndTheFindings) {
  const Puzzle puzzle = puzzle_of({"#..#.", "..#.#", "....#", "....#", "..##."});
  const std::string white = "\x81\xa0", black = "\x81\xa1", dot = "\x81\x45";
  // Black is a cell known filled, dot one known empty and white one still unknown. The rows show
  // 1, 1, 5, 2 and 3 known cells, the 12 that the first line below the listing reports. The
  // literals are split after \xa5 because a hex escape takes in every hex digit that follows, so a
  // 1 straight after it would become part of the escape. In the column clues, the empty second
  // column prints as blanks.
  const std::string expected = "[5x5]\r\n" + white + dot + white + white + white +
                               " 1\xa5"
                               "1\r\n" +  //
                               white +
                               dot + white + white + white +
                               " 1\xa5"
                               "1\r\n" +  //
                               dot +
                               dot + dot + dot + black + " 1\r\n" +            //
                               white + dot + white + dot + white + " 1\r\n" +  //
                               dot + dot + white + black + white + " 2\r\n" +  //
                               " 1   1 1 3\r\n     1 1  \r\n\r\n"
                               "Line by line: 12 of 25 cells.\r\n"
                               "With look-ahead: 25 of 25 cells.\r\n"
                               "Grade: look-ahead.\r\n"
                               "Emptying row 1, column 1 makes it fair.\r\n"
                               "Filling row 1, column 3 makes it fair.\r\n"
                               "Filling row 1, column 5 makes it fair.\r\n"
                               "Filling row 2, column 1 makes it fair.\r\n"
                               "Filling row 2, column 4 makes it fair.\r\n";
  EXPECT_EQ(printed(puzzle), expected);
}

TEST(HintReport, TheListingReadsBackToTheSameClues) {
  for (const RandomCase& shape : kRandomCases) {
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
      const Puzzle puzzle = random_puzzle(seed, shape.columns, shape.rows, shape.per_mille).puzzle;
      // The whole report is handed over, findings included, so the reader must cope with the lines
      // that follow the listing.
      test_kit::MemoryInput listing(printed(puzzle));
      Puzzle read;
      ASSERT_EQ(read_listing(listing, read), MakeOutcome::kRead);
      test_kit::MemoryOutput original;
      test_kit::MemoryOutput back;
      // The puzzles are compared by the clues they write, not field by field.
      write_clues(puzzle, original);
      write_clues(read, back);
      EXPECT_EQ(back.bytes(), original.bytes()) << "seed " << seed;
    }
  }
}

TEST(HintReport, LinesOfEachGrade) {
  struct Case {
    const char* what;
    Puzzle puzzle;
    std::string tail;  // what follows the listing
  };
  Puzzle does_not_fit = puzzle_of({"#.", ".#"});
  // Blocks 1 and 1 need a gap between them, 3 cells in a row of 2.
  does_not_fit.row_clues[0] = {2, {1, 1}};
  Puzzle counts_differ = puzzle_of({"#.", ".#"});
  // The columns now ask for 2 + 1 = 3 cells while the rows still fill 2.
  counts_differ.column_clues[0] = {1, {2}};
  // In the two diagonals case the changes start from the picture the search found, which is the
  // other diagonal and not the one the clues were made from; that is why row 1, column 1 is filled
  // rather than emptied. The empty puzzle has nothing left to settle and so counts as line by
  // line.
  const Case cases[] = {
      {"fair", puzzle_of({"##.#", "#...", "#.##"}),
       "Line by line: 12 of 12 cells.\r\nGrade: line by line.\r\n"},
      {"two diagonals", puzzle_of({"#.", ".#"}),
       "Line by line: 0 of 4 cells.\r\nMore than one solution: 4 cells are open.\r\n"
       "Filling row 1, column 1 makes it fair.\r\nEmptying row 1, column 2 makes it fair.\r\n"
       "Emptying row 2, column 1 makes it fair.\r\nFilling row 2, column 2 makes it fair.\r\n"},
      {"a line that does not fit", does_not_fit, "Row 1 does not fit.\r\nNo solution.\r\n"},
      {"counts that differ", counts_differ, "Rows fill 2 cells, columns 3.\r\nNo solution.\r\n"},
      {"no cells", Puzzle{}, "Line by line: 0 of 0 cells.\r\nGrade: line by line.\r\n"},
  };
  for (const Case& c : cases) {
    const std::string all = printed(c.puzzle);
    // The listing ends at the first empty line, and the 4 steps over its \r\n\r\n. Without one,
    // find gives npos, the sum wraps round to 3, and the comparison fails on the wrong text.
    const std::size_t listing_end = all.find("\r\n\r\n") + 4;
    EXPECT_EQ(all.substr(listing_end), c.tail) << c.what;
  }
}

// The progress line: the search's line as kv_solve shows it, its counts stopping at the largest
// 32-bit number, then the changes tried over it; each covers the longest before it, and erasing
// blanks the longest out once.
TEST(HintProgressLine, ChangesCoverTheSearchLineAndErasingBlanksIt) {
  test_kit::MemoryOutput out;
  HintProgressLine line;
  HintProgress progress;
  // The guesses are 5 x 2^32, whose low 32 bits are zero: cutting the number to 32 bits would
  // print 0, while stopping at the largest prints 4294967295.
  progress.search = {.cells_settled = 12,
                     .cells_total = 1760,
                     .guesses = std::uint64_t{5} << 32,
                     .conflicts = 4321};
  EXPECT_TRUE(line.show(progress, 7, out));
  const std::string search_line = "Searching: 4321 conflicts, 4294967295 guesses, 7 s";
  EXPECT_EQ(out.bytes(), search_line + "\r");

  progress.trying_changes = true;
  progress.changes_tried = 3;
  progress.changes_total = 250;
  EXPECT_TRUE(line.show(progress, 9, out));
  const std::string changes_line = "Trying changes: 3 of 250, 9 s";
  // A carriage return only moves back to the start of the line, so a shorter text must be padded
  // to hide the longer one. Here 29 characters follow 50, which takes 21 spaces.
  const std::string covered =
      changes_line + std::string(search_line.size() - changes_line.size(), ' ') + "\r";
  EXPECT_EQ(out.bytes(), search_line + "\r" + covered);

  // The line remembers the longest text it has shown, 50, and not the 29 of the latest one.
  EXPECT_EQ(line.shown_bytes(), search_line.size());
  EXPECT_TRUE(line.erase(out));
  // The second call succeeds but writes nothing, as the output below holds a single blanking.
  EXPECT_TRUE(line.erase(out));
  EXPECT_EQ(line.shown_bytes(), 0u);
  EXPECT_EQ(out.bytes(),
            search_line + "\r" + covered + std::string(search_line.size(), ' ') + "\r");
}

}  // namespace
}  // namespace kv::hint
