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
#include "solve/grid.h"
#include "solve/line_queue.h"
#include "solve/line_solver.h"
#include "solve/proof_check.h"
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

// The most cells a puzzle has, the literals over them ("filled" and "empty" for each) and the
// lines (rows first, then columns).
inline constexpr std::size_t kMaxCells = kMaxColumns * kMaxRows;
inline constexpr std::size_t kMaxLiterals = 2 * kMaxCells;
inline constexpr std::size_t kMaxLines = kMaxRows + kMaxColumns;

// The arena of learned clauses has room for this many words (32 MiB of clauses); a search uses at
// most its limits' arena_words of them.
inline constexpr std::uint32_t kMaxArenaWords = std::uint32_t{8} << 20;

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
// share. Each asks about fewer cells than the one before (kv_hint takes out at least the cell
// where the last answer differed), so all of them take at most a two-word header each and
// kMaxCells (kMaxCells + 1) / 2 literals. The small limits hold only a few of the largest.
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
  // How many results of solving each line are kept, by their known cells.
  static constexpr std::size_t kSolvedLineSlots = 64;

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

  // What the arena holds now, counted by a walk over it (proof_check.h), for the tests.
  ArenaCensus arena_census() const;

  // The learned clauses the arena holds now, blocking ones and demands left out, for the tests:
  // from `cursor` 0, each call gives the next one's literals (as in the class comment below) and
  // moves the cursor past it; an empty span after the last.
  std::span<const std::uint32_t> next_learned_clause(std::uint32_t& cursor) const;

 private:
  // A search by conflict learning with the line solver as its propagator. The variables are the
  // cells (cell = row * columns + column); literal 2 * cell says "filled", 2 * cell + 1 "empty".
  // A cell settled by a line remembers the line and how far the trail reached when the line was
  // solved; the cells of that line known by then are its explanation, worked out (and cut down)
  // only when conflict analysis asks for it. Learned clauses live in a fixed arena, each as
  // {size, flags, literals...}; the clauses watching a literal are a list of their offsets in a
  // fixed pool beside it, so that propagation reads a clause only when it visits it.
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  // Every clause has at least four words and two watches, so the watches in use never exceed half
  // the arena words of a search's limits; twice that and a margin leaves room to move the longest
  // list once packed, and is what a search uses of the pool.
  static constexpr std::uint32_t kWatchPoolMargin = 64;
  static constexpr std::size_t kWatchPoolSize = kMaxArenaWords + kWatchPoolMargin;

  // The bit budgets of the tables below. A cell's trail position, level and heap position are 16
  // bits (a cell count marks "none"), and a literal on the trail is 16 bits too; a line's known
  // cells are one 64-bit word; a reason is a clause offset below bit 31 or a line reason with it.
  static_assert(kMaxLiterals <= 0x10000);
  static_assert(kMaxCells < 0xFFFF);
  static_assert(kMaxRows <= 64 && kMaxColumns <= 64);
  static_assert(kMaxRows <= 256 && kMaxColumns <= 256);  // a cell's row and column are one byte
  static_assert(kMaxArenaWords <= std::uint32_t{1} << 31);

  enum class Phase : std::uint8_t { kLineByLine, kSearch, kDone };

  struct Conflict {
    ClauseRef clause;            // the clause all of whose literals are false, or
    std::uint32_t line = kNone;  // the line that no placement fits
    bool found() const { return !clause.is_none() || line != kNone; }
  };

  // A set of cells as bits, by row (bit = column) and by column (bit = row), always in step.
  struct CellBits {
    std::array<std::uint64_t, kMaxRows> by_row{};
    std::array<std::uint64_t, kMaxColumns> by_column{};

    void add(std::uint32_t row, std::uint32_t column) {
      by_row[row] |= std::uint64_t{1} << column;
      by_column[column] |= std::uint64_t{1} << row;
    }
    void remove(std::uint32_t row, std::uint32_t column) {
      by_row[row] &= ~(std::uint64_t{1} << column);
      by_column[column] &= ~(std::uint64_t{1} << row);
    }
  };

  // What a search's limits come to in the arena's words, set by start().
  struct ArenaBounds {
    std::uint32_t high_water = 0;   // past it, the arena is reduced at the next restart
    std::uint32_t glue_words = 0;   // the glue clauses' share
    std::uint32_t watch_pool = 0;   // of the pool of watches, the entries that may be used
    std::uint32_t glue_levels = 0;  // a clause over at most this many levels is glue
  };

  // What one search changes as it goes, set back as a whole by start().
  struct Search {
    Phase phase = Phase::kDone;
    Verdict verdict = Verdict::kNoSolution;
    std::uint32_t solution_count = 0;
    std::uint32_t trail_size = 0;
    std::uint32_t clauses_propagated = 0;  // trail entries whose watchers were visited
    std::uint32_t decision_level = 0;
    std::uint32_t target_size = 0;  // how many cells the target phase holds
    std::uint32_t arena_used = 0;
    std::uint32_t watches_used = 0;  // of the pool of watches, up to the end of its last list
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

  void diversify(std::uint32_t seed);
  void finish(Verdict verdict);
  void step();
  void record_solution();

  Conflict propagate();
  Conflict propagate_clauses(std::uint32_t true_literal);
  bool solve_one_line(std::uint32_t line);
  void assign(std::uint32_t literal, Reason reason, std::uint32_t solved_line);

  void decide();
  void backjump(std::uint32_t level);

  void analyze(const Conflict& conflict);
  void update_target_phase();
  std::uint32_t walk_to_first_uip(const Conflict& conflict);
  void take_literal(std::uint32_t false_literal, Analysis& analysis);
  void take_reason(Reason reason, std::uint32_t cell, Analysis& analysis);
  std::size_t explain_line(std::uint32_t line, std::uint32_t trail_limit, std::uint32_t cell);
  std::uint32_t minimize(std::uint32_t size);
  bool forced_by_earlier(std::uint32_t cell);
  std::uint32_t order_for_backjump(std::uint32_t size, std::uint32_t& back_level);

  void learn(std::span<const std::uint32_t> literals, std::uint32_t flags);
  ClauseRef store_clause(std::span<const std::uint32_t> literals, std::uint32_t flags);
  void add_watch(std::uint32_t literal, std::uint32_t offset);
  void pack_watches();
  void restart();
  void reduce_clauses(bool drop_all);
  void relink_watches();

  LineCells line_known(std::uint32_t line) const;
  std::uint32_t line_length(std::uint32_t line) const;
  std::uint32_t line_cell(std::uint32_t line, std::uint32_t index) const;
  std::span<const std::uint8_t> line_blocks(std::uint32_t line) const;
  bool literal_is_true(std::uint32_t literal) const;
  bool literal_is_false(std::uint32_t literal) const;
  std::uint32_t false_literal_of(std::uint32_t cell) const;

  Puzzle puzzle_;
  std::uint32_t cells_ = 0;
  SearchLimits limits_;
  ArenaBounds bounds_;
  Search search_;
  std::array<Grid, 2> solutions_{};

  std::array<std::array<std::uint8_t, kMaxLineBlocks>, kMaxLines> blocks_{};
  std::array<std::uint8_t, kMaxLines> block_count_{};
  std::array<std::uint8_t, kMaxCells> cell_row_{};
  std::array<std::uint8_t, kMaxCells> cell_column_{};

  // The known cells, the filled and the empty ones. Then the cells known at level 0 (for good),
  // and those of a clause being learned.
  CellBits filled_;
  CellBits empty_;
  CellBits fixed_;
  CellBits in_clause_;

  // Per cell: 0 unknown, 1 filled, 2 empty; the value it had last (the saved phase); the value of
  // the target phase (0 none; else as value_).
  std::array<std::uint8_t, kMaxCells> value_{};
  std::array<std::uint8_t, kMaxCells> saved_value_{};
  std::array<std::uint8_t, kMaxCells> target_value_{};
  // Per literal: whether it is false, the one question clause propagation asks of every literal
  // it passes over.
  std::array<std::uint8_t, kMaxLiterals> literal_false_{};
  std::array<std::uint16_t, kMaxCells> level_{};
  std::array<std::uint16_t, kMaxCells> trail_position_{};
  // Why a cell took its value.
  std::array<Reason, kMaxCells> reason_{};
  std::array<std::uint8_t, kMaxCells> seen_{};
  // Per cell: which of its lines were at rest when it was set, and left it open.
  static constexpr std::uint8_t kRowLeftOpen = 1;
  static constexpr std::uint8_t kColumnLeftOpen = 2;
  std::array<std::uint8_t, kMaxCells> line_left_open_{};

  std::array<std::uint16_t, kMaxCells> trail_{};  // the literals set, in order
  std::array<std::uint16_t, kMaxCells + 1> level_start_{};

  // Solving a line depends on its known cells alone, and a search meets the same ones again and
  // again (after every backjump): each line keeps its latest results, a slot for each hash.
  // The slots have no initial value, so that building a solver in static storage writes none of
  // them (a puzzle that line logic settles would pay for every page): a search clears a line's
  // slots when it first solves that line with them, and line_search_ tells which search did.
  struct SolvedLine {
    std::uint64_t known_filled;
    std::uint64_t known_empty;
    std::uint64_t settled_filled;
    std::uint64_t settled_empty;
  };
  std::array<std::array<SolvedLine, kSolvedLineSlots>, kMaxLines> solved_lines_;
  std::array<std::uint32_t, kMaxLines> line_search_{};
  std::uint32_t search_number_ = 0;  // of the search under way, counted by start() from 1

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

  std::array<std::uint32_t, kMaxCells + 1> learned_{};
  std::array<std::uint32_t, kMaxCells> reason_literals_{};
  std::array<std::uint32_t, kMaxCells + 1> level_stamp_{};

  // One literal's watches: the offsets of the clauses watching it, at watch_pool_[start, start +
  // size), oldest first, with room for `room` of them there.
  // (No initial values either: start() sets the lists of the puzzle's literals.)
  struct WatchList {
    std::uint32_t start;
    std::uint32_t size;
    std::uint32_t room;
  };
  std::array<WatchList, kMaxLiterals> watches_;
  std::array<std::uint32_t, kWatchPoolSize> watch_pool_;
  std::array<std::uint32_t, kMaxArenaWords> arena_;

  [[no_unique_address]] ProofCheck proof_;  // does nothing but in the checked build
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_SOLVER_H_
