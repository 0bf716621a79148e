// The puzzle solver: whether a puzzle has no solution, exactly one or more than one, whether line
// logic alone settles it, and the solutions found.
//
// The search stops and goes on at the caller's pace (run() with a budget of work), so that the
// program can answer a keyboard break and show progress during a long search without the solver
// knowing about either.
#ifndef KELVO_SOLVE_SOLVER_H_
#define KELVO_SOLVE_SOLVER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "puzzle/puzzle_format.h"
#include "solve/activity_heap.h"
#include "solve/analysis_marks.h"
#include "solve/clause_store.h"
#include "solve/grid.h"
#include "solve/known_cells_by_line.h"
#include "solve/line_queue.h"
#include "solve/line_solver.h"
#include "solve/phases.h"
#include "solve/proof_check.h"
#include "solve/solved_lines.h"
#include "solve/trail.h"
#include "solve/types.h"

namespace kv::solve {

// What the clues alone tell before any search. A clue number 0 stands for no block.
struct ClueCheck {
  // A line does not fit when its numbers plus one gap between each two exceed its length.
  std::array<bool, kMaxRows> row_does_not_fit{};
  std::array<bool, kMaxColumns> column_does_not_fit{};
  bool some_line_does_not_fit = false;
  unsigned row_cells = 0;     // the filled cells that the rows' numbers add up to
  unsigned column_cells = 0;  // and the columns'

  bool passed() const { return !some_line_does_not_fit && row_cells == column_cells; }
};

ClueCheck check_clues(const Puzzle& puzzle);

// How far a search lets its learned clauses grow, and how often it restarts. Past half of
// arena_words (its high-water mark) the arena is reduced back below it, and the glue clauses, those
// over at most glue_levels levels, keep at most a quarter of it. Learned clauses are dropped down
// to half once there are first_reduce_limit of them, and the limit then rises by
// reduce_limit_step. Restarts come every restart_unit conflicts times the Luby sequence. A seed
// other than 0 sends the search its own way from the start (one of several run side by side,
// solve/portfolio.h): 0 is the one search that a single core runs.
struct SearchLimits {
  std::uint32_t arena_words = kMaxArenaWords;
  std::uint32_t first_reduce_limit = 2000;
  std::uint32_t reduce_limit_step = 300;
  std::uint32_t restart_unit = 1000;
  std::uint32_t glue_levels = 2;
  std::uint32_t seed = 0;
};

// Limits that ordinary small searches reach: an arena of 32,768 words (a few hundred clauses),
// clauses reduced from 20 on with the limit rising by 200 (so that the arena passes its high-water
// mark after a few reductions), restarts every 20 conflicts times the Luby sequence, and glue over
// up to 8 levels (so that it outgrows its share and the oldest is demoted). The tests and the fuzz
// targets run the arena's paths with them.
inline constexpr SearchLimits kSmallSearchLimits{32768, 20, 200, 20, 8};

// Words that the arena always keeps free below its high-water mark and beside the glue's share:
// enough for the next learned clause and a blocking one (each a two-word header and at most a
// literal a cell).
inline constexpr std::uint32_t kArenaReserve = 4 * kMaxCells;

// Whether a search can run within `limits`: the arena within its room and below the bit that
// marks a line reason, room for a learned and a blocking clause past the high-water mark and
// beside the glue's share below it, a level count for glue below the reductions' last bucket of
// levels (64, solver.cc), and restarts and reductions that come at all.
constexpr bool limits_are_valid(const SearchLimits& limits) {
  const std::uint32_t high_water = limits.arena_words / 2;
  const std::uint32_t glue_cap = limits.arena_words / 4;
  return limits.arena_words <= kMaxArenaWords && high_water + kArenaReserve <= limits.arena_words &&
         glue_cap + kArenaReserve <= high_water && limits.glue_levels < 64 - 1 &&
         limits.restart_unit > 0 && limits.reduce_limit_step > 0;
}

// Whether every demand of search_for_other() fits below the high-water mark beside the glue's
// share. Each is stored only when it holds two literals or more, its cells' values other than the
// first solution's that are not yet false for good, and kv_hint asks each time about fewer cells
// than the time before (it takes out at least the cells where the last answer differed,
// hint/hint.cc): so all of them take at most a two-word header each and kMaxCells (kMaxCells + 1)
// / 2 literals. The small limits hold only a few of the largest.
constexpr bool limits_hold_every_demand(const SearchLimits& limits) {
  return std::uint64_t{limits.arena_words} / 4 + kMaxCells * (kMaxCells + 1) / 2 + kMaxCells * 2 +
             kArenaReserve <=
         limits.arena_words / 2;
}

static_assert(limits_are_valid(SearchLimits{}) && limits_hold_every_demand(SearchLimits{}));
static_assert(limits_are_valid(kSmallSearchLimits));

// Large (its tables and its arena of learned clauses have fixed sizes), so a program keeps its one
// solver in static storage. Nothing allocates while it runs.
class Solver {
 public:
  // Starts over on `puzzle` (any puzzle within the limits; one whose clues fail check_clues() has
  // no solution), searching within `limits` (valid ones, limits_are_valid()).
  void start(const Puzzle& puzzle, const SearchLimits& limits = SearchLimits{});

  // Searches on for about `work` units (a unit is about one line solved), and tells whether the
  // verdict is known. Called again, it goes on where it stopped.
  SearchState run(std::uint64_t work);

  // Once run() has said kDone: the verdict, and the solutions found (none; the one; or two
  // different ones for kMoreThanOneSolution). Every one of them satisfies every clue.
  Verdict verdict() const;
  std::span<const Grid> solutions() const;

  Progress progress() const;
  Statistics statistics() const;

  // Once run() has said kMoreThanOneSolution: searches on, keeping everything learned, for a
  // solution that differs from the first one found in at least one of `cells` (a grid of bits, as
  // a solution's), and stops at the first. The demand stays for good, so each call asks for a
  // solution that the calls before would have taken too: its cells among theirs. run() then says
  // kDone with kMoreThanOneSolution and that solution second in solutions(), or with
  // kOneSolutionNeedsGuesses when every solution agrees with the first on all of `cells`.
  void search_for_other(const Grid& cells);
  // The same, but for a solution that differs from `first` (a solution of the puzzle, perhaps
  // another search's) in one of `cells`, and callable at any point after start(), also while the
  // search still looks for its own first or second solution. What it found before is shut out by
  // its blocking clause, unless it is `first`: the caller keeps those grids and asks them first.
  void search_for_other(const Grid& cells, const Grid& first);
  // Right after start(): takes `cells` as known from the start, each as in `values`, as the clues
  // are; the search then looks among the solutions that have them so (a smaller search, kv_hint's
  // witnesses of open cells, hint/witness.h). Its verdicts speak of those solutions alone.
  void fix_cells(const Grid& cells, const Grid& values);

  // What the arena holds now, counted by a walk over it (ArenaCensus, proof_check.h), for the
  // tests.
  ArenaCensus arena_census() const;

  // The learned clauses the arena holds now, blocking ones and demands left out, for the tests:
  // from `cursor` 0, each call gives the next one's literals (as in the class comment below) and
  // moves the cursor past it; an empty span after the last.
  std::span<const std::uint32_t> next_learned_clause(std::uint32_t& cursor) const;

 private:
  // A search by conflict learning with the line solver as its propagator. The variables are the
  // cells (cell = row * columns + column); literal 2 * cell says "filled", 2 * cell + 1 "empty"
  // (types.h). A cell settled by a line remembers the line and how far the trail reached when
  // the line was solved; the cells of that line known by then are its explanation, worked out (and
  // cut down) only when conflict analysis asks for it. The learned clauses and their watches are a
  // ClauseStore (clause_store.h). The member functions are defined by concern: the search's course
  // in search.cc, propagation in propagate.cc, conflict analysis in analyze.cc, the learned
  // clauses' upkeep in clauses.cc, and the rest in solver.cc.
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  // A line's known cells are one 64-bit word; a reason is a clause offset below bit 31 or a line
  // reason with it (types.h).
  static_assert(kMaxRows <= 256 && kMaxColumns <= 256);  // a cell's row and column are one byte

  enum class Phase : std::uint8_t { kLineByLine, kSearch, kDone };

  struct Conflict {
    ClauseRef clause;            // the clause all of whose literals are false, or
    std::uint32_t line = kNone;  // the line that no placement fits
    bool found() const { return !clause.is_none() || line != kNone; }
  };

  // What a search's limits come to in the arena's words, set by start().
  struct ArenaBounds {
    std::uint32_t high_water = 0;   // past it, the arena is reduced at the next restart
    std::uint32_t glue_words = 0;   // the glue clauses' share
    std::uint32_t glue_levels = 0;  // a clause over at most this many levels is glue
  };

  // What one search changes as it goes, set back as a whole by start().
  struct Search {
    Phase phase = Phase::kDone;
    Verdict verdict = Verdict::kNoSolution;
    std::uint32_t solution_count = 0;
    std::uint32_t clauses_propagated = 0;  // trail entries whose watchers were visited
    std::uint32_t reduce_limit = 0;
    std::uint32_t level_stamp = 0;  // the mark of the clause whose levels are being counted
    Statistics statistics;
    std::uint64_t conflicts_to_restart = 0;
    std::uint64_t work = 0;
    std::uint64_t guesses = 0;
    std::uint64_t conflicts = 0;
  };

  // The clause being learned by conflict analysis: learned_[1 .. size) so far (learned_[0] is kept
  // for the asserting literal), and how many of the cells seen are of the conflict's level.
  struct Analysis {
    std::uint32_t size = 1;
    std::uint32_t at_conflict_level = 0;
  };

  // search.cc
  void diversify(std::uint32_t seed);
  void finish(Verdict verdict);
  void step();
  void record_solution();
  void decide();
  void backjump(std::uint32_t level);
  void restart();

  // propagate.cc
  Conflict propagate();
  Conflict propagate_clauses(Literal true_literal);
  bool solve_one_line(std::uint32_t line);
  void assign(Literal literal, Reason reason, std::uint32_t solved_line);

  // analyze.cc
  void analyze(const Conflict& conflict);
  std::uint32_t walk_to_first_uip(const Conflict& conflict);
  void take_literal(Literal false_literal, Analysis& analysis);
  void take_reason(Reason reason, Cell cell, Analysis& analysis);
  std::size_t explain_line(std::uint32_t line, std::uint32_t trail_limit, Cell cell);
  std::uint32_t minimize(std::uint32_t size);
  bool forced_by_earlier(Cell cell);
  std::uint32_t order_for_backjump(std::uint32_t size, std::uint32_t& back_level);

  // clauses.cc
  void learn(std::span<const Literal> literals, std::uint32_t flags);
  ClauseRef store_clause(std::span<const Literal> literals, std::uint32_t flags);
  void reduce_clauses(bool drop_all);

  // Below: small ones that propagation and analysis ask all the time.
  std::uint32_t line_length(std::uint32_t line) const;
  Cell line_cell(std::uint32_t line, std::uint32_t index) const;
  std::span<const std::uint8_t> line_blocks(std::uint32_t line) const;

  Puzzle puzzle_;
  std::uint32_t cells_ = 0;
  SearchLimits limits_;
  ArenaBounds bounds_;
  Search search_;
  std::array<Grid, 2> solutions_{};

  LineClues line_clues_;
  TableOf<Cell, std::uint8_t, kMaxCells> cell_row_{};
  TableOf<Cell, std::uint8_t, kMaxCells> cell_column_{};

  // The assignment, as bits by line for the line solver and as the trail for the rest; the value
  // each guess tries first; the marks of conflict analysis.
  KnownCellsByLine known_;
  Trail trail_;
  Phases phases_;
  AnalysisMarks marks_;

  SolvedLines solved_lines_;

  // The known cells of a line that explain_line() last gathered, latest on the trail first, for
  // the conflict (by its count), line and trail limit they were gathered for; `given` the cells
  // known before the trail limit, and bits_before[k] those of entries [0, k).
  struct LineCandidates {
    std::uint64_t conflict = ~std::uint64_t{0};
    std::uint32_t line = kNone;
    std::uint32_t trail_limit = kNone;
    LineCells given;
    std::size_t count = 0;
    std::array<std::uint32_t, kMaxLineLength> entries;
    std::array<std::uint64_t, kMaxLineLength + 1> bits_before;
  };
  LineCandidates line_candidates_;

  LineQueue<kMaxLines> lines_;
  ActivityHeap<kMaxCells> heap_;

  std::array<Literal, kMaxCells + 1> learned_{};
  std::array<Literal, kMaxCells> reason_literals_{};
  std::array<std::uint32_t, kMaxCells + 1> level_stamp_{};

  ClauseStore clauses_;

  [[no_unique_address]] ProofCheck proof_;  // does nothing but in the checked build
};

inline std::uint32_t Solver::line_length(std::uint32_t line) const {
  return line_clues_.length(line);
}

inline Cell Solver::line_cell(std::uint32_t line, std::uint32_t index) const {
  if (line < kMaxRows) return Cell(line * puzzle_.columns + index);
  return Cell(index * puzzle_.columns + (line - kMaxRows));
}

inline std::span<const std::uint8_t> Solver::line_blocks(std::uint32_t line) const {
  return line_clues_.of(line);
}

}  // namespace kv::solve

#endif  // KELVO_SOLVE_SOLVER_H_
