#include "solve/solver.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace kv::solve {
namespace {

constexpr std::uint8_t kFilled = 1;
constexpr std::uint8_t kEmpty = 2;

// Clause layout in the arena.
constexpr std::uint32_t kSizeWord = 0;
constexpr std::uint32_t kFlagsWord = 1;
constexpr std::uint32_t kNextWord = 2;  // and 3: the next clause watching literal 0 (and 1)
constexpr std::uint32_t kLiteralsWord = 4;
constexpr std::uint32_t kKeepFlag = 1u << 31;  // a solution's blocking clause: never dropped
constexpr std::uint32_t kUsedFlag = 1u << 30;  // took part in a conflict since the last reduction
constexpr std::uint32_t kLbdMask = 0xFFFF;

// Learned clauses are dropped down to half once there are this many, and then some more.
// A build that runs the arena's limits on small searches sets them lower.
#ifdef KV_SOLVER_FIRST_REDUCE_LIMIT
constexpr std::uint32_t kFirstReduceLimit = KV_SOLVER_FIRST_REDUCE_LIMIT;
constexpr std::uint32_t kReduceLimitStep = KV_SOLVER_REDUCE_LIMIT_STEP;
constexpr std::uint32_t kRestartUnit = KV_SOLVER_RESTART_UNIT;
#else
constexpr std::uint32_t kFirstReduceLimit = 2000;
constexpr std::uint32_t kReduceLimitStep = 300;
constexpr std::uint32_t kRestartUnit = 1000;  // conflicts, times the Luby sequence
#endif
constexpr double kActivityDecay = 0.9;

constexpr std::uint32_t literal_of(std::uint32_t cell, bool filled) { return 2 * cell + !filled; }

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

// The clue numbers of a line without its zeros.
template <std::size_t Capacity>
std::uint8_t blocks_of(const ClueList<Capacity>& list,
                       std::array<std::uint8_t, kMaxLineBlocks>& to) {
  std::uint8_t count = 0;
  for (const std::uint8_t number : list.numbers()) {
    if (number != 0) to[count++] = number;
  }
  return count;
}

// Whether `blocks` (with their zeros) fit in `length` cells with one gap between each two.
template <std::size_t Capacity>
bool fits(const ClueList<Capacity>& list, unsigned length, unsigned& cells) {
  unsigned needed = 0;
  unsigned blocks = 0;
  for (const std::uint8_t number : list.numbers()) {
    if (number == 0) continue;
    needed += number + (blocks > 0);
    cells += number;
    ++blocks;
  }
  return needed <= length;
}

}  // namespace

ClueCheck check_clues(const Puzzle& puzzle) {
  ClueCheck check;
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    check.row_does_not_fit[r] = !fits(puzzle.row_clues[r], puzzle.columns, check.row_cells);
    check.some_line_does_not_fit |= check.row_does_not_fit[r];
  }
  for (std::size_t c = 0; c < puzzle.columns; ++c) {
    check.column_does_not_fit[c] = !fits(puzzle.column_clues[c], puzzle.rows, check.column_cells);
    check.some_line_does_not_fit |= check.column_does_not_fit[c];
  }
  return check;
}

void Solver::start(const Puzzle& puzzle) {
  puzzle_ = puzzle;
  proof_.start(puzzle);
  cells_ = std::uint32_t{puzzle.columns} * puzzle.rows;
  solution_count_ = 0;
  work_ = guesses_ = conflicts_ = 0;
  restarts_ = 0;
  target_size_ = 0;
  conflicts_to_restart_ = kRestartUnit * luby(0);
  trail_size_ = clauses_propagated_ = decision_level_ = 0;
  queue_head_ = queue_size_ = 0;
  line_queued_.fill(false);
  row_filled_.fill(0);
  row_empty_.fill(0);
  column_filled_.fill(0);
  column_empty_.fill(0);
  fixed_row_.fill(0);
  fixed_column_.fill(0);
  clause_row_.fill(0);
  clause_column_.fill(0);
  arena_used_ = learned_count_ = 0;
  reduce_limit_ = kFirstReduceLimit;
  watch_head_.fill(kNone);
  activity_increment_ = 1;
  stamp_ = 0;
  level_stamp_.fill(0);
  level_start_[0] = 0;

  for (std::uint32_t r = 0; r < puzzle.rows; ++r) {
    block_count_[r] = blocks_of(puzzle.row_clues[r], blocks_[r]);
  }
  for (std::uint32_t c = 0; c < puzzle.columns; ++c) {
    block_count_[kMaxRows + c] = blocks_of(puzzle.column_clues[c], blocks_[kMaxRows + c]);
  }
  heap_size_ = 0;
  for (std::uint32_t cell = 0; cell < cells_; ++cell) {
    cell_row_[cell] = static_cast<std::uint8_t>(cell / puzzle.columns);
    cell_column_[cell] = static_cast<std::uint8_t>(cell % puzzle.columns);
    value_[cell] = 0;
    saved_value_[cell] = kEmpty;
    target_value_[cell] = 0;
    seen_[cell] = 0;
    activity_[cell] = 0;
    heap_position_[cell] = kMaxCells;
    heap_insert(cell);
  }

  if (!check_clues(puzzle).passed()) return finish(Verdict::kNoSolution);
  for (std::uint32_t r = 0; r < puzzle.rows; ++r) {
    line_queue_[queue_size_++] = static_cast<std::uint8_t>(r);
    line_queued_[r] = true;
  }
  for (std::uint32_t c = 0; c < puzzle.columns; ++c) {
    line_queue_[queue_size_++] = static_cast<std::uint8_t>(kMaxRows + c);
    line_queued_[kMaxRows + c] = true;
  }
  phase_ = Phase::kLineByLine;
}

SearchState Solver::run(std::uint64_t work) {
  const std::uint64_t until = work_ + std::max<std::uint64_t>(work, 1);
  while (phase_ != Phase::kDone && work_ < until) step();
  return phase_ == Phase::kDone ? SearchState::kDone : SearchState::kSearching;
}

Verdict Solver::verdict() const { return verdict_; }

std::span<const Grid> Solver::solutions() const {
  return std::span(solutions_).first(solution_count_);
}

Progress Solver::progress() const { return Progress{trail_size_, cells_, guesses_, conflicts_}; }

void Solver::finish(Verdict verdict) {
  verdict_ = verdict;
  phase_ = Phase::kDone;
  proof_.verdict(verdict, solutions());
}

void Solver::step() {
  ++work_;
  const Conflict conflict = propagate();
  if (phase_ == Phase::kLineByLine) {
    // Nothing but the lines, each on its own, from the empty grid: what a person can do.
    if (conflict.found()) return finish(Verdict::kNoSolution);
    if (trail_size_ == cells_) {
      record_solution();
      return finish(Verdict::kOneSolutionLineByLine);
    }
    phase_ = Phase::kSearch;
    return;
  }
  if (conflict.found()) {
    ++conflicts_;
    if (decision_level_ == 0) {
      return finish(solution_count_ == 0 ? Verdict::kNoSolution
                                         : Verdict::kOneSolutionNeedsGuesses);
    }
    analyze(conflict);
    // Learned clauses are dropped at level 0, where no clause is a reason that is looked at: the
    // search goes back there for that too (keeping its place in the restart sequence), however
    // long the restart sequence would wait. The arena must hold the next learned clause and a
    // blocking one.
    --conflicts_to_restart_;
    if (conflicts_to_restart_ == 0 || learned_count_ >= reduce_limit_ ||
        arena_used_ + 4 * kMaxCells > kArenaWords) {
      restart();
    }
    return;
  }
  if (trail_size_ < cells_) return decide();

  record_solution();
  if (solution_count_ == 2) return finish(Verdict::kMoreThanOneSolution);
  // Every other solution differs from this one in some guess: propagation is sound, so the
  // guesses alone lead to this solution.
  std::uint32_t count = 0;
  for (std::uint32_t level = decision_level_; level >= 1; --level) {
    learned_[count++] = trail_[level_start_[level]] ^ 1;
  }
  if (count == 0) return finish(Verdict::kOneSolutionNeedsGuesses);
  backjump(decision_level_ - 1);
  learn(std::span(learned_).first(count), kKeepFlag);
}

void Solver::record_solution() {
  Grid& grid = solutions_[solution_count_++];
  grid = Grid{};
  for (std::uint32_t r = 0; r < puzzle_.rows; ++r) grid.rows[r] = row_filled_[r];
  proof_.solution(grid);
  assert(grid_satisfies(puzzle_, grid));
  assert(solution_count_ < 2 || solutions_[0] != solutions_[1]);
}

// ---- Propagation ----

LineCells Solver::line_known(std::uint32_t line) const {
  if (line < kMaxRows) return {row_filled_[line], row_empty_[line]};
  return {column_filled_[line - kMaxRows], column_empty_[line - kMaxRows]};
}

std::uint32_t Solver::line_length(std::uint32_t line) const {
  return line < kMaxRows ? puzzle_.columns : puzzle_.rows;
}

std::uint32_t Solver::line_cell(std::uint32_t line, std::uint32_t index) const {
  if (line < kMaxRows) return line * puzzle_.columns + index;
  return index * puzzle_.columns + (line - kMaxRows);
}

std::span<const std::uint8_t> Solver::line_blocks(std::uint32_t line) const {
  return std::span(blocks_[line]).first(block_count_[line]);
}

bool Solver::literal_is_true(std::uint32_t literal) const {
  const std::uint8_t value = value_[literal >> 1];
  return value != 0 && (value == kEmpty) == (literal & 1);
}

bool Solver::literal_is_false(std::uint32_t literal) const {
  const std::uint8_t value = value_[literal >> 1];
  return value != 0 && (value == kEmpty) != (literal & 1);
}

void Solver::assign(std::uint32_t literal, std::uint32_t reason, std::uint32_t solved_line) {
  const std::uint32_t cell = literal >> 1;
  const bool filled = (literal & 1) == 0;
  const std::uint32_t row = cell_row_[cell];
  const std::uint32_t column = cell_column_[cell];
  value_[cell] = filled ? kFilled : kEmpty;
  level_[cell] = static_cast<std::uint16_t>(decision_level_);
  trail_position_[cell] = static_cast<std::uint16_t>(trail_size_);
  reason_[cell] = reason;
  trail_[trail_size_++] = static_cast<std::uint16_t>(literal);
  (filled ? row_filled_ : row_empty_)[row] |= std::uint64_t{1} << column;
  (filled ? column_filled_ : column_empty_)[column] |= std::uint64_t{1} << row;
  if (decision_level_ == 0) {
    fixed_row_[row] |= std::uint64_t{1} << column;
    fixed_column_[column] |= std::uint64_t{1} << row;
  }
  // The line that settled the cell has nothing more to say about it.
  for (const std::uint32_t line : {row, static_cast<std::uint32_t>(kMaxRows + column)}) {
    if (line == solved_line || line_queued_[line]) continue;
    line_queued_[line] = true;
    line_queue_[(queue_head_ + queue_size_++) % kMaxLines] = static_cast<std::uint8_t>(line);
  }
}

Solver::Conflict Solver::propagate() {
  Conflict conflict;
  for (;;) {
    while (clauses_propagated_ < trail_size_) {
      conflict = propagate_clauses(trail_[clauses_propagated_++]);
      if (conflict.found()) return conflict;
    }
    if (queue_size_ == 0) return conflict;
    const std::uint32_t line = line_queue_[queue_head_];
    queue_head_ = (queue_head_ + 1) % kMaxLines;
    --queue_size_;
    line_queued_[line] = false;
    if (!solve_one_line(line)) {
      conflict.line = line;
      return conflict;
    }
  }
}

bool Solver::solve_one_line(std::uint32_t line) {
  ++work_;
  const LineCells known = line_known(line);
  LineCells settled;
  if (!solve_line(line_blocks(line), line_length(line), known, settled)) return false;
  const std::uint32_t reason = kLineReason | line << 16 | trail_size_;
  for (std::uint64_t news = settled.filled & ~known.filled; news != 0; news &= news - 1) {
    assign(literal_of(line_cell(line, std::countr_zero(news)), true), reason, line);
  }
  for (std::uint64_t news = settled.empty & ~known.empty; news != 0; news &= news - 1) {
    assign(literal_of(line_cell(line, std::countr_zero(news)), false), reason, line);
  }
  return true;
}

Solver::Conflict Solver::propagate_clauses(std::uint32_t true_literal) {
  const std::uint32_t false_literal = true_literal ^ 1;
  std::uint32_t* link = &watch_head_[false_literal];
  while (*link != kNone) {
    const std::uint32_t clause = *link;
    std::uint32_t* literals = &arena_[clause + kLiteralsWord];
    const std::uint32_t watch = literals[0] == false_literal ? 0 : 1;
    std::uint32_t* next = &arena_[clause + kNextWord + watch];
    const std::uint32_t other = literals[1 - watch];
    if (literal_is_true(other)) {
      link = next;
      continue;
    }
    const std::uint32_t size = arena_[clause + kSizeWord];
    std::uint32_t replacement = 2;
    while (replacement < size && literal_is_false(literals[replacement])) ++replacement;
    if (replacement < size) {
      // Watch the replacement instead: unchain the clause here, chain it there.
      std::swap(literals[watch], literals[replacement]);
      *link = *next;
      *next = watch_head_[literals[watch]];
      watch_head_[literals[watch]] = clause;
      continue;
    }
    if (literal_is_false(other)) return Conflict{clause, kNone};
    assign(other, clause, kNone);
    link = next;
  }
  return Conflict{};
}

// ---- Search ----

void Solver::decide() {
  std::uint32_t cell = heap_pop();
  while (value_[cell] != 0) cell = heap_pop();
  ++guesses_;
  level_start_[++decision_level_] = static_cast<std::uint16_t>(trail_size_);
  const std::uint8_t phase = target_value_[cell] != 0 ? target_value_[cell] : saved_value_[cell];
  assign(literal_of(cell, phase == kFilled), kNone, kNone);
}

void Solver::backjump(std::uint32_t level) {
  if (decision_level_ <= level) return;
  const std::uint32_t keep = level_start_[level + 1];
  for (std::uint32_t i = trail_size_; i-- > keep;) {
    const std::uint32_t cell = trail_[i] >> 1;
    const std::uint64_t row_bit = ~(std::uint64_t{1} << cell_column_[cell]);
    const std::uint64_t column_bit = ~(std::uint64_t{1} << cell_row_[cell]);
    row_filled_[cell_row_[cell]] &= row_bit;
    row_empty_[cell_row_[cell]] &= row_bit;
    column_filled_[cell_column_[cell]] &= column_bit;
    column_empty_[cell_column_[cell]] &= column_bit;
    saved_value_[cell] = value_[cell];
    value_[cell] = 0;
    if (heap_position_[cell] == kMaxCells) heap_insert(cell);
  }
  trail_size_ = keep;
  clauses_propagated_ = std::min(clauses_propagated_, keep);
  decision_level_ = level;
  // Every line was at rest when the level above was entered.
  for (; queue_size_ > 0; --queue_size_) {
    line_queued_[line_queue_[queue_head_]] = false;
    queue_head_ = (queue_head_ + 1) % kMaxLines;
  }
}

// The known cells of `line` that were on the trail before `trail_limit`, as false literals in
// reason_literals_, cut down to a set that still forces `cell` (or, with cell == kNone, still
// leaves no placement). Cells settled at level 0 are always known, so they are never listed.
std::size_t Solver::explain_line(std::uint32_t line, std::uint32_t trail_limit,
                                 std::uint32_t cell) {
  const std::uint32_t length = line_length(line);
  const LineCells known = line_known(line);
  const std::uint32_t first = line_cell(line, 0);
  const std::uint32_t stride = line < kMaxRows ? 1 : puzzle_.columns;
  // Line indices, latest on the trail first, each with its trail position above it.
  std::array<std::uint32_t, kMaxLineLength> candidates{};
  std::size_t candidate_count = 0;
  LineCells given;
  for (std::uint64_t bits = known.filled | known.empty; bits != 0; bits &= bits - 1) {
    const auto i = static_cast<std::uint32_t>(std::countr_zero(bits));
    const std::uint32_t at = first + i * stride;
    const std::uint32_t position = trail_position_[at];
    if (position >= trail_limit) continue;
    (known.filled & (bits & -bits) ? given.filled : given.empty) |= bits & -bits;
    if (level_[at] == 0) continue;
    const std::uint32_t entry = position << 8 | i;
    std::size_t place = candidate_count++;
    for (; place > 0 && candidates[place - 1] < entry; --place) {
      candidates[place] = candidates[place - 1];
    }
    candidates[place] = entry;
  }
  const std::uint32_t target_index = cell == kNone ? 0 : (cell - first) / stride;
  // The cell is forced when the line cannot take it the other way. Greedily leave out each known
  // cell, latest first, while the rest still leaves no placement.
  if (cell != kNone) {
    const std::uint64_t target_bit = std::uint64_t{1} << target_index;
    (value_[cell] == kFilled ? given.empty : given.filled) |= target_bit;
  }
  std::size_t count = 0;
  for (std::size_t k = 0; k < candidate_count; ++k) {
    const std::uint32_t index = candidates[k] & 0xFF;
    const std::uint64_t bit = std::uint64_t{1} << index;
    const LineCells fewer{given.filled & ~bit, given.empty & ~bit};
    ++work_;
    if (!line_fits(line_blocks(line), length, fewer)) {
      given = fewer;
    } else {
      const std::uint32_t at = first + index * stride;
      reason_literals_[count++] = literal_of(at, value_[at] == kEmpty);
    }
  }
  return count;
}

// Whether the clause literals earlier on the trail than `cell` (marked in clause_row_ and
// clause_column_; their cells are seen_) force `cell`'s value, with the cells of level 0: through
// its reason clause, or through its row or its column, whichever line settled it.
bool Solver::forced_by_earlier(std::uint32_t cell) const {
  const std::uint32_t reason = reason_[cell];
  if (reason != kNone && (reason & kLineReason) == 0) {
    const std::uint32_t size = arena_[reason + kSizeWord];
    bool forced = true;
    for (std::uint32_t i = 0; forced && i < size; ++i) {
      const std::uint32_t other = arena_[reason + kLiteralsWord + i] >> 1;
      forced = other == cell || seen_[other] || level_[other] == 0;
    }
    if (forced) return true;
  }
  const std::uint32_t row = cell_row_[cell];
  const std::uint32_t column = cell_column_[cell];
  const bool filled = value_[cell] == kFilled;
  for (const std::uint32_t line : {row, static_cast<std::uint32_t>(kMaxRows + column)}) {
    const bool is_row = line < kMaxRows;
    const std::uint64_t bit = std::uint64_t{1} << (is_row ? column : row);
    const std::uint64_t given = is_row ? clause_row_[row] | fixed_row_[row]
                                       : clause_column_[column] | fixed_column_[column];
    if (given == 0) continue;
    const LineCells known = line_known(line);
    // The cell itself the other way round: the line must not fit.
    LineCells tried{known.filled & given, known.empty & given};
    (filled ? tried.empty : tried.filled) |= bit;
    if (!line_fits(line_blocks(line), line_length(line), tried)) return true;
  }
  return false;
}

void Solver::analyze(const Conflict& conflict) {
  if (trail_size_ > target_size_) {
    // The longest assignment without a conflict since the last restart: the search steers back
    // to it, for a solution is likely near.
    target_size_ = trail_size_;
    for (std::uint32_t i = 0; i < trail_size_; ++i) {
      const std::uint32_t cell = trail_[i] >> 1;
      target_value_[cell] = value_[cell];
    }
  }
  std::uint32_t size = 1;  // learned_[0] is kept for the asserting literal
  std::uint32_t at_level = 0;
  auto take = [&](std::uint32_t false_literal) {
    const std::uint32_t cell = false_literal >> 1;
    if (seen_[cell] || level_[cell] == 0) return;
    seen_[cell] = 1;
    bump(cell);
    if (level_[cell] == decision_level_) {
      ++at_level;
    } else {
      learned_[size++] = false_literal;
    }
  };
  auto take_reason = [&](std::uint32_t reason, std::uint32_t cell) {
    if (reason & kLineReason) {
      const std::size_t count = explain_line((reason >> 16) & 0x7F, reason & 0xFFFF, cell);
      for (std::size_t i = 0; i < count; ++i) take(reason_literals_[i]);
      return;
    }
    arena_[reason + kFlagsWord] |= kUsedFlag;
    const std::uint32_t clause_size = arena_[reason + kSizeWord];
    for (std::uint32_t i = 0; i < clause_size; ++i) {
      const std::uint32_t literal = arena_[reason + kLiteralsWord + i];
      if ((literal >> 1) != cell) take(literal);
    }
  };
  if (conflict.clause != kNone) {
    take_reason(conflict.clause, kNone);
  } else {
    take_reason(kLineReason | conflict.line << 16 | trail_size_, kNone);
  }
  std::uint32_t index = trail_size_;
  std::uint32_t asserting = 0;
  for (;;) {
    do --index;
    while (!seen_[trail_[index] >> 1]);
    asserting = trail_[index];
    const std::uint32_t cell = asserting >> 1;
    seen_[cell] = 0;
    if (--at_level == 0) break;
    take_reason(reason_[cell], cell);
  }
  learned_[0] = asserting ^ 1;

  // Leave out each literal that the earlier ones (as the clause first stood) force, through its
  // reason or a line. Each leans only on literals before it on the trail, so those left out never
  // lean on each other in a circle, and the rest force them all.
  std::sort(learned_.begin() + 1, learned_.begin() + size, [&](std::uint32_t a, std::uint32_t b) {
    return trail_position_[a >> 1] < trail_position_[b >> 1];
  });
  constexpr std::uint32_t kLeftOut = 1u << 31;
  for (std::uint32_t i = 1; i < size; ++i) {
    const std::uint32_t cell = learned_[i] >> 1;
    if (forced_by_earlier(cell)) learned_[i] |= kLeftOut;
    clause_row_[cell_row_[cell]] |= std::uint64_t{1} << cell_column_[cell];
    clause_column_[cell_column_[cell]] |= std::uint64_t{1} << cell_row_[cell];
  }
  std::uint32_t kept = 1;
  for (std::uint32_t i = 1; i < size; ++i) {
    const std::uint32_t cell = (learned_[i] & ~kLeftOut) >> 1;
    seen_[cell] = 0;
    clause_row_[cell_row_[cell]] = 0;
    clause_column_[cell_column_[cell]] = 0;
    if ((learned_[i] & kLeftOut) == 0) learned_[kept++] = learned_[i];
  }
  size = kept;

  std::uint32_t back_level = 0;
  ++stamp_;
  std::uint32_t lbd = 1;
  for (std::uint32_t i = 1; i < size; ++i) {
    const std::uint32_t cell = learned_[i] >> 1;
    if (level_[cell] > back_level) {
      back_level = level_[cell];
      std::swap(learned_[1], learned_[i]);
    }
    if (level_stamp_[level_[cell]] != stamp_) {
      level_stamp_[level_[cell]] = stamp_;
      ++lbd;
    }
  }
  activity_increment_ /= kActivityDecay;
  backjump(back_level);
  learn(std::span(learned_).first(size), std::min(lbd, kLbdMask));
}

// Adds a clause whose first literal is unassigned and whose others are false, the second at the
// highest level among them, and sets the first.
void Solver::learn(std::span<const std::uint32_t> literals, std::uint32_t flags) {
  proof_.learned(literals, (flags & kKeepFlag) != 0);
  if (literals.size() == 1) {
    backjump(0);
    assign(literals[0], kNone, kNone);
    return;
  }
  const std::uint32_t clause = store_clause(literals, flags);
  assign(literals[0], clause, kNone);
}

std::uint32_t Solver::store_clause(std::span<const std::uint32_t> literals, std::uint32_t flags) {
  const std::uint32_t clause = arena_used_;
  const auto size = static_cast<std::uint32_t>(literals.size());
  arena_[clause + kSizeWord] = size;
  arena_[clause + kFlagsWord] = flags;
  std::copy(literals.begin(), literals.end(), &arena_[clause + kLiteralsWord]);
  for (std::uint32_t watch = 0; watch < 2; ++watch) {
    arena_[clause + kNextWord + watch] = watch_head_[literals[watch]];
    watch_head_[literals[watch]] = clause;
  }
  arena_used_ += kLiteralsWord + size;
  if ((flags & kKeepFlag) == 0) ++learned_count_;
  return clause;
}

void Solver::restart() {
  backjump(0);
  if (conflicts_to_restart_ == 0) {
    target_size_ = 0;
    ++restarts_;
    conflicts_to_restart_ = kRestartUnit * luby(restarts_);
  }
  if (learned_count_ >= reduce_limit_) {
    reduce_clauses(false);
    reduce_limit_ += kReduceLimitStep;
  }
  if (arena_used_ * 2 > kArenaWords) reduce_clauses(false);
  if (arena_used_ * 2 > kArenaWords) reduce_clauses(true);
}

// At level 0 no clause is the reason of anything still looked at, so any may go. Keeps the
// blocking clause, the clauses of at most two levels, and those used since the last reduction;
// of the others the half with the most levels goes.
void Solver::reduce_clauses(bool drop_all) {
  std::array<std::uint32_t, 64> by_lbd{};
  std::uint32_t candidates = 0;
  for (std::uint32_t clause = 0; clause < arena_used_;
       clause += kLiteralsWord + arena_[clause + kSizeWord]) {
    const std::uint32_t flags = arena_[clause + kFlagsWord];
    if (flags & (kKeepFlag | kUsedFlag)) continue;
    const std::uint32_t lbd = std::min<std::uint32_t>(flags & kLbdMask, 63);
    if (lbd <= 2 && !drop_all) continue;
    ++by_lbd[lbd];
    ++candidates;
  }
  // Drop from the highest counts of levels down until half the candidates are gone.
  std::uint32_t to_drop = drop_all ? candidates : candidates / 2;
  std::array<std::uint32_t, 64> drop_at{};
  for (std::uint32_t lbd = 64; lbd-- > 0 && to_drop > 0;) {
    drop_at[lbd] = std::min(by_lbd[lbd], to_drop);
    to_drop -= drop_at[lbd];
  }
  std::uint32_t kept_end = 0;
  for (std::uint32_t clause = 0; clause < arena_used_;) {
    const std::uint32_t size = arena_[clause + kSizeWord];
    const std::uint32_t flags = arena_[clause + kFlagsWord];
    bool drop = false;
    if ((flags & (kKeepFlag | kUsedFlag)) == 0) {
      const std::uint32_t lbd = std::min<std::uint32_t>(flags & kLbdMask, 63);
      if ((lbd > 2 || drop_all) && drop_at[lbd] > 0) {
        --drop_at[lbd];
        drop = true;
      }
    }
    const std::uint32_t words = kLiteralsWord + size;
    if (drop) {
      proof_.dropped(std::span(&arena_[clause + kLiteralsWord], size));
      --learned_count_;
    } else {
      std::copy_n(&arena_[clause], words, &arena_[kept_end]);
      arena_[kept_end + kFlagsWord] &= ~kUsedFlag;
      kept_end += words;
    }
    clause += words;
  }
  arena_used_ = kept_end;
  relink_watches();
}

void Solver::relink_watches() {
  watch_head_.fill(kNone);
  for (std::uint32_t clause = 0; clause < arena_used_;
       clause += kLiteralsWord + arena_[clause + kSizeWord]) {
    for (std::uint32_t watch = 0; watch < 2; ++watch) {
      const std::uint32_t literal = arena_[clause + kLiteralsWord + watch];
      arena_[clause + kNextWord + watch] = watch_head_[literal];
      watch_head_[literal] = clause;
    }
  }
}

// ---- Activity ----

void Solver::bump(std::uint32_t cell) {
  activity_[cell] += activity_increment_;
  if (activity_[cell] > 1e100) {
    for (std::uint32_t i = 0; i < cells_; ++i) activity_[i] *= 1e-100;
    activity_increment_ *= 1e-100;
  }
  if (heap_position_[cell] != kMaxCells) heap_up(heap_position_[cell]);
}

void Solver::heap_insert(std::uint32_t cell) {
  heap_[heap_size_] = static_cast<std::uint16_t>(cell);
  heap_position_[cell] = static_cast<std::uint16_t>(heap_size_);
  heap_up(heap_size_++);
}

std::uint32_t Solver::heap_pop() {
  const std::uint32_t top = heap_[0];
  heap_position_[top] = kMaxCells;
  if (--heap_size_ > 0) {
    heap_[0] = heap_[heap_size_];
    heap_position_[heap_[0]] = 0;
    heap_down(0);
  }
  return top;
}

void Solver::heap_up(std::uint32_t position) {
  const std::uint16_t cell = heap_[position];
  while (position > 0) {
    const std::uint32_t parent = (position - 1) / 2;
    if (activity_[heap_[parent]] >= activity_[cell]) break;
    heap_[position] = heap_[parent];
    heap_position_[heap_[position]] = static_cast<std::uint16_t>(position);
    position = parent;
  }
  heap_[position] = cell;
  heap_position_[cell] = static_cast<std::uint16_t>(position);
}

void Solver::heap_down(std::uint32_t position) {
  const std::uint16_t cell = heap_[position];
  for (;;) {
    std::uint32_t child = 2 * position + 1;
    if (child >= heap_size_) break;
    if (child + 1 < heap_size_ && activity_[heap_[child + 1]] > activity_[heap_[child]]) ++child;
    if (activity_[heap_[child]] <= activity_[cell]) break;
    heap_[position] = heap_[child];
    heap_position_[heap_[position]] = static_cast<std::uint16_t>(position);
    position = child;
  }
  heap_[position] = cell;
  heap_position_[cell] = static_cast<std::uint16_t>(position);
}

}  // namespace kv::solve
