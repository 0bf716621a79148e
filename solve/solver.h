// The puzzle solver: whether a puzzle has no solution, exactly one or more than one, whether line
// logic alone settles it, and the solutions found.
//
// The search stops and goes on at the caller's pace (run() with a budget of work), so that the
// program can answer a keyboard break and show progress during a long search without the solver
// knowing about either.
#ifndef KELVO_SOLVE_SOLVER_H_
#define KELVO_SOLVE_SOLVER_H_

#include <array>
#include <cstdint>
#include <span>

#include "puzzle/puzzle_format.h"
#include "solve/grid.h"
#include "solve/line_solver.h"
#include "solve/proof_check.h"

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

enum class Verdict : std::uint8_t {
  kNoSolution,
  kOneSolutionLineByLine,    // line logic alone settles every cell
  kOneSolutionNeedsGuesses,  // unique, but only a search shows it
  kMoreThanOneSolution,
};

// How far a search has come, for a progress line.
struct Progress {
  std::uint32_t cells_settled = 0;  // cells known at the current point of the search
  std::uint32_t cells_total = 0;
  std::uint64_t guesses = 0;
  std::uint64_t conflicts = 0;
};

enum class SearchState : std::uint8_t { kSearching, kDone };

// Large (its tables and its arena of learned clauses have fixed sizes), so a program keeps its one
// solver in static storage. Nothing allocates while it runs.
class Solver {
 public:
  // Starts over on `puzzle` (any puzzle within the limits; one whose clues fail check_clues() has
  // no solution).
  void start(const Puzzle& puzzle);

  // Searches on for about `work` units (a unit is about one line solved), and tells whether the
  // verdict is known. Called again, it goes on where it stopped.
  SearchState run(std::uint64_t work);

  // Once run() has said kDone: the verdict, and the solutions found (none; the one; or two
  // different ones for kMoreThanOneSolution). Every one of them satisfies every clue.
  Verdict verdict() const;
  std::span<const Grid> solutions() const;

  Progress progress() const;

 private:
  // A search by conflict learning with the line solver as its propagator. The variables are the
  // cells (cell = row * columns + column); literal 2 * cell says "filled", 2 * cell + 1 "empty".
  // A cell settled by a line remembers the line and how far the trail reached when the line was
  // solved; the cells of that line known by then are its explanation, worked out (and cut down)
  // only when conflict analysis asks for it. Learned clauses live in a fixed arena, each as
  // {size, flags, next watcher of literal 0, next watcher of literal 1, literals...}; the clauses
  // watching a literal are chained through those links, so no list ever grows.
  static constexpr std::size_t kMaxCells = kMaxColumns * kMaxRows;
  static constexpr std::size_t kMaxLiterals = 2 * kMaxCells;
  static constexpr std::size_t kMaxLines = kMaxRows + kMaxColumns;  // rows first, then columns
#ifdef KV_SOLVER_ARENA_WORDS
  // A build that runs the arena's limits on small searches.
  static constexpr std::size_t kArenaWords = KV_SOLVER_ARENA_WORDS;
#else
  static constexpr std::size_t kArenaWords = std::size_t{8} << 20;  // 32 MiB of clauses
#endif
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  enum class Phase : std::uint8_t { kLineByLine, kSearch, kDone };
  // Why a cell took its value: a guess (kNone), a clause (its arena offset), or a line.
  static constexpr std::uint32_t kLineReason = 0x80000000;

  struct Conflict {
    std::uint32_t clause = kNone;  // the clause all of whose literals are false, or
    std::uint32_t line = kNone;    // the line that no placement fits
    bool found() const { return clause != kNone || line != kNone; }
  };

  void finish(Verdict verdict);
  void step();
  Conflict propagate();
  Conflict propagate_clauses(std::uint32_t true_literal);
  bool solve_one_line(std::uint32_t line);
  void assign(std::uint32_t literal, std::uint32_t reason, std::uint32_t solved_line);
  void decide();
  void backjump(std::uint32_t level);
  void analyze(const Conflict& conflict);
  bool forced_by_earlier(std::uint32_t cell) const;
  std::size_t explain_line(std::uint32_t line, std::uint32_t trail_limit, std::uint32_t cell);
  std::uint32_t store_clause(std::span<const std::uint32_t> literals, std::uint32_t flags);
  void learn(std::span<const std::uint32_t> literals, std::uint32_t flags);
  void record_solution();
  void restart();
  void reduce_clauses(bool drop_all);
  void relink_watches();
  void bump(std::uint32_t cell);
  void heap_insert(std::uint32_t cell);
  std::uint32_t heap_pop();
  void heap_up(std::uint32_t position);
  void heap_down(std::uint32_t position);

  LineCells line_known(std::uint32_t line) const;
  std::uint32_t line_length(std::uint32_t line) const;
  std::uint32_t line_cell(std::uint32_t line, std::uint32_t index) const;
  std::span<const std::uint8_t> line_blocks(std::uint32_t line) const;
  bool literal_is_true(std::uint32_t literal) const;
  bool literal_is_false(std::uint32_t literal) const;

  Puzzle puzzle_;
  std::uint32_t cells_ = 0;
  Phase phase_ = Phase::kDone;
  Verdict verdict_ = Verdict::kNoSolution;
  std::array<Grid, 2> solutions_{};
  std::uint32_t solution_count_ = 0;

  std::array<std::array<std::uint8_t, kMaxLineBlocks>, kMaxLines> blocks_{};
  std::array<std::uint8_t, kMaxLines> block_count_{};
  std::array<std::uint8_t, kMaxCells> cell_row_{};
  std::array<std::uint8_t, kMaxCells> cell_column_{};

  // Known cells, by row (bit = column) and by column (bit = row), always in step.
  std::array<std::uint64_t, kMaxRows> row_filled_{};
  std::array<std::uint64_t, kMaxRows> row_empty_{};
  std::array<std::uint64_t, kMaxColumns> column_filled_{};
  std::array<std::uint64_t, kMaxColumns> column_empty_{};
  // The cells known at level 0 (for good), and those of a clause being learned, the same way.
  std::array<std::uint64_t, kMaxRows> fixed_row_{};
  std::array<std::uint64_t, kMaxColumns> fixed_column_{};
  std::array<std::uint64_t, kMaxRows> clause_row_{};
  std::array<std::uint64_t, kMaxColumns> clause_column_{};

  // Per cell: 0 unknown, 1 filled, 2 empty; the value it had last (the saved phase).
  std::array<std::uint8_t, kMaxCells> value_{};
  std::array<std::uint8_t, kMaxCells> saved_value_{};
  std::array<std::uint8_t, kMaxCells> target_value_{};  // 0 none; else as value_
  std::uint32_t target_size_ = 0;
  std::array<std::uint16_t, kMaxCells> level_{};
  std::array<std::uint16_t, kMaxCells> trail_position_{};
  std::array<std::uint32_t, kMaxCells> reason_{};
  std::array<std::uint8_t, kMaxCells> seen_{};

  std::array<std::uint16_t, kMaxCells> trail_{};
  std::uint32_t trail_size_ = 0;
  std::uint32_t clauses_propagated_ = 0;  // trail entries whose watchers were visited
  std::array<std::uint16_t, kMaxCells + 1> level_start_{};
  std::uint32_t decision_level_ = 0;

  std::array<std::uint8_t, kMaxLines> line_queue_{};
  std::array<bool, kMaxLines> line_queued_{};
  std::uint32_t queue_head_ = 0;
  std::uint32_t queue_size_ = 0;

  std::array<double, kMaxCells> activity_{};
  double activity_increment_ = 1;
  std::array<std::uint16_t, kMaxCells> heap_{};
  std::array<std::uint16_t, kMaxCells> heap_position_{};  // kMaxCells when not in the heap
  std::uint32_t heap_size_ = 0;

  std::array<std::uint32_t, kMaxCells + 1> learned_{};
  std::array<std::uint32_t, kMaxCells> reason_literals_{};
  std::array<std::uint32_t, kMaxCells + 1> level_stamp_{};
  std::uint32_t stamp_ = 0;

  std::array<std::uint32_t, kMaxLiterals> watch_head_{};
  std::array<std::uint32_t, kArenaWords> arena_;
  std::uint32_t arena_used_ = 0;
  std::uint32_t learned_count_ = 0;
  std::uint32_t reduce_limit_ = 0;

  std::uint64_t work_ = 0;
  std::uint64_t guesses_ = 0;
  std::uint64_t conflicts_ = 0;
  std::uint64_t conflicts_to_restart_ = 0;
  std::uint32_t restarts_ = 0;

  [[no_unique_address]] ProofCheck proof_;  // does nothing but in the checked build
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_SOLVER_H_
