// The search's course: starting over, the steps of a search, guesses, backjumps and restarts,
// solutions and the demands that follow them.
#include <algorithm>
#include <cassert>

#include "solve/solver.h"

namespace kv::solve {
namespace {

// How much search_for_other() raises the activity of each cell it asks about, in bumps.
constexpr std::uint32_t kOtherCellBumps = 10;

// The Luby sequence 1 1 2 1 1 2 4 1 1 2 ... at `index` from 0.
std::uint64_t luby(std::uint32_t index) {
  std::uint64_t size = 1;
  std::uint32_t power = 0;
  while (size < index + 1) {
    size = 2 * size + 1;
    ++power;
  }
  while (size - 1 != index) {
    size = (size - 1) / 2;
    --power;
    index %= static_cast<std::uint32_t>(size);
  }
  return std::uint64_t{1} << power;
}

}  // namespace

void Solver::start(const Puzzle& puzzle, const SearchLimits& limits) {
  assert(limits_are_valid(limits));
  puzzle_ = puzzle;
  proof_.start(puzzle);
  cells_ = std::uint32_t{puzzle.columns} * puzzle.rows;
  limits_ = limits;
  bounds_.high_water = limits.arena_words / 2;
  bounds_.glue_words = limits.arena_words / 4;
  bounds_.glue_levels = limits.glue_levels;
  search_ = Search{};
  line_candidates_ = LineCandidates{};
  search_.conflicts_to_restart = std::uint64_t{limits.restart_unit} * luby(0);
  search_.reduce_limit = limits.first_reduce_limit;
  lines_ = LineQueue<kMaxLines>{};
  known_.start();
  clauses_.start(2 * cells_, limits.arena_words);
  level_stamp_.fill(0);
  solved_lines_.start();
  trail_.start(cells_);
  phases_.start(cells_);
  marks_.start(cells_);

  line_clues_ = line_clues_of(puzzle);
  for (std::uint32_t index = 0; index < cells_; ++index) {
    const Cell cell(index);
    cell_row_[cell] = static_cast<std::uint8_t>(index / puzzle.columns);
    cell_column_[cell] = static_cast<std::uint8_t>(index % puzzle.columns);
  }
  heap_.reset(cells_);
  diversify(limits.seed);

  if (!check_clues(puzzle).passed()) return finish(Verdict::kNoSolution);
  for (std::uint32_t r = 0; r < puzzle.rows; ++r) lines_.push(r);
  for (std::uint32_t c = 0; c < puzzle.columns; ++c) lines_.push(kMaxRows + c);
  search_.phase = Phase::kLineByLine;
}

SearchState Solver::run(std::uint64_t work) {
  const std::uint64_t until = search_.work + std::max<std::uint64_t>(work, 1);
  while (search_.phase != Phase::kDone && search_.work < until) step();
  return search_.phase == Phase::kDone ? SearchState::kDone : SearchState::kSearching;
}

void Solver::search_for_other(const Grid& cells) {
  backjump(0);
  search_.solution_count = 1;
  phases_.clear_target(cells_);
  std::uint32_t count = 0;
  bool met = false;
  for (std::uint32_t index = 0; index < cells_; ++index) {
    const Cell cell(index);
    if (!cells.filled(cell_row_[cell], cell_column_[cell])) continue;
    const bool filled = solutions_[0].filled(cell_row_[cell], cell_column_[cell]);
    // The search decides on these cells early and tries the other value first, so that each
    // solution found differs in as many of them as it can: on random 40 x 44 puzzles whose cells
    // are all open this takes half the time, against the other value first alone (solve/NOTES.md,
    // kv_hint's open cells).
    phases_.save(cell, filled ? Trail::kEmpty : Trail::kFilled);
    for (std::uint32_t i = 0; i < kOtherCellBumps; ++i) heap_.bump(index);
    const Literal differs = literal_of(cell, !filled);
    met |= trail_.is_true(differs);
    if (!trail_.is_false(differs)) learned_[count++] = differs;
  }
  // The demand, its literals not yet false at level 0: met already when one of them is true there
  // (the blocking clauses may have made it so); none left, and no solution differs; one, and it is
  // known for good at level 0; else a clause kept for good.
  search_.phase = Phase::kSearch;
  proof_.demanded(std::span(learned_).first(count));
  if (met) return;
  if (count == 0) return finish(Verdict::kOneSolutionNeedsGuesses);
  if (count == 1) return assign(learned_[0], Reason::guess(), kNone);
  store_clause(std::span(learned_).first(count), kKeepFlag);
}

void Solver::search_for_other(const Grid& cells, const Grid& first) {
  solutions_[0] = first;
  proof_.referred_to(first);
  search_for_other(cells);
}

void Solver::fix_cells(const Grid& cells, const Grid& values) {
  // Right after start() nothing is on the trail yet, so each cell is set once, at level 0.
  assert(trail_.size() == 0);
  std::uint32_t count = 0;
  for (std::uint32_t index = 0; index < cells_; ++index) {
    const Cell cell(index);
    if (!cells.filled(cell_row_[cell], cell_column_[cell])) continue;
    learned_[count] = literal_of(cell, values.filled(cell_row_[cell], cell_column_[cell]));
    assign(learned_[count++], Reason::guess(), kNone);
  }
  proof_.fixed(std::span(learned_).first(count));
}

// A seeded search starts with its own order of guesses (activities of 0 to 7 bumps, where all
// would be 0) and with about a quarter of its cells tried filled first (where all would be tried
// empty). Line logic from the empty grid looks at neither, so every search agrees on a puzzle that
// line logic settles, and seed 0 leaves the search as it always was.
void Solver::diversify(std::uint32_t seed) {
  if (seed == 0) return;
  std::uint64_t state = seed;
  for (std::uint32_t index = 0; index < cells_; ++index) {
    const Cell cell(index);
    // SplitMix64: a different stream of bits for each seed, from nothing but the seed.
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t bits = state;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    bits ^= bits >> 31;
    for (std::uint64_t bump = bits & 7; bump > 0; --bump) heap_.bump(index);
    if ((bits >> 3 & 3) == 0) phases_.save(cell, Trail::kFilled);
  }
}

void Solver::finish(Verdict verdict) {
  search_.verdict = verdict;
  search_.phase = Phase::kDone;
  proof_.verdict(verdict, solutions());
}

void Solver::step() {
  ++search_.work;
  const Conflict conflict = propagate();
  if (search_.phase == Phase::kLineByLine) {
    // Nothing but the lines, each on its own, from the empty grid: what a person can do.
    if (conflict.found()) return finish(Verdict::kNoSolution);
    if (trail_.size() == cells_) {
      record_solution();
      return finish(Verdict::kOneSolutionLineByLine);
    }
    search_.phase = Phase::kSearch;
    return;
  }
  if (conflict.found()) {
    ++search_.conflicts;
    if (trail_.decision_level() == 0) {
      return finish(search_.solution_count == 0 ? Verdict::kNoSolution
                                                : Verdict::kOneSolutionNeedsGuesses);
    }
    analyze(conflict);
    // Learned clauses are dropped at level 0, where no clause is a reason that is looked at: the
    // search goes back there for that too (keeping its place in the restart sequence), however
    // long the restart sequence would wait.
    --search_.conflicts_to_restart;
    if (search_.conflicts_to_restart == 0 ||
        search_.statistics.learned_clauses >= search_.reduce_limit ||
        clauses_.words_used() > bounds_.high_water) {
      restart();
    }
    return;
  }
  if (trail_.size() < cells_) return decide();

  record_solution();
  if (search_.solution_count == 2) return finish(Verdict::kMoreThanOneSolution);
  // Every other solution differs from this one in some guess: propagation is sound, so the
  // guesses alone lead to this solution.
  std::uint32_t count = 0;
  for (std::uint32_t level = trail_.decision_level(); level >= 1; --level) {
    learned_[count++] = negation_of(trail_.literal(trail_.level_start(level)));
  }
  if (count == 0) return finish(Verdict::kOneSolutionNeedsGuesses);
  backjump(trail_.decision_level() - 1);
  learn(std::span(learned_).first(count), kKeepFlag);
}

void Solver::record_solution() {
  Grid& grid = solutions_[search_.solution_count++];
  grid = Grid{};
  for (std::uint32_t r = 0; r < puzzle_.rows; ++r) grid.rows[r] = known_.filled_in_row(r);
  proof_.solution(grid);
  assert(grid_satisfies(puzzle_, grid));
  assert(search_.solution_count < 2 || solutions_[0] != solutions_[1]);
}

void Solver::decide() {
  Cell cell(heap_.pop());
  while (trail_.is_set(cell)) cell = Cell(heap_.pop());
  ++search_.guesses;
  trail_.open_level();
  assign(literal_of(cell, phases_.choice(cell) == Trail::kFilled), Reason::guess(), kNone);
}

void Solver::backjump(std::uint32_t level) {
  if (trail_.decision_level() <= level) return;
  trail_.unassign_above(level, [this](Literal literal) {
    const Cell cell = cell_of(literal);
    known_.remove(cell_row_[cell], cell_column_[cell]);
    phases_.save(cell, Trail::value_said_by(literal));
    if (!heap_.contains(cell.index())) heap_.insert(cell.index());
  });
  search_.clauses_propagated = std::min(search_.clauses_propagated, trail_.size());
  // Every line was at rest when the level above was entered.
  lines_.clear();
}

void Solver::restart() {
  backjump(0);
  if (search_.conflicts_to_restart == 0) {
    phases_.forget_target_length();
    ++search_.statistics.restarts;
    search_.conflicts_to_restart =
        std::uint64_t{limits_.restart_unit} * luby(search_.statistics.restarts);
  }
  // Below the mark the next learned clauses have room; emptying the arena keeps the glue share and
  // the blocking clauses (a solution's and the demands), which fit below it (limits_are_valid()
  // and limits_hold_every_demand(), solver.h).
  const bool arena_high = clauses_.words_used() > bounds_.high_water;
  // Without a reduction, which lists the watches anew, they are packed: close together, and the
  // pool far from full.
  if (!arena_high && search_.statistics.learned_clauses < search_.reduce_limit)
    return clauses_.pack_watches();
  if (!arena_high) {
    ++search_.statistics.reductions;
    reduce_clauses(false);
    search_.reduce_limit += limits_.reduce_limit_step;
    return;
  }
  // The arena filled before the count of clauses reached the limit: clauses of this search's
  // length fill it at this count, so the limit comes down to it and ordinary reductions keep
  // ahead of the arena from now on, rather than the limit growing until only emptying it helps.
  search_.reduce_limit = std::min(search_.reduce_limit, search_.statistics.learned_clauses);
  ++search_.statistics.forced_reductions;
  reduce_clauses(false);
  if (clauses_.words_used() > bounds_.high_water) {
    ++search_.statistics.arena_emptied;
    reduce_clauses(true);
  }
  // However many clauses were kept, a step of new ones before the next reduction.
  search_.reduce_limit = std::max(search_.reduce_limit,
                                  search_.statistics.learned_clauses + limits_.reduce_limit_step);
}

}  // namespace kv::solve
