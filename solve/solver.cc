#include "solve/solver.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace kv::solve {
namespace {

constexpr std::uint8_t kFilled = 1;
constexpr std::uint8_t kEmpty = 2;

// ---- Literals ----

constexpr std::uint32_t literal_of(std::uint32_t cell, bool filled) { return 2 * cell + !filled; }
constexpr std::uint32_t cell_of(std::uint32_t literal) { return literal >> 1; }
constexpr std::uint32_t negation_of(std::uint32_t literal) { return literal ^ 1; }
constexpr bool says_filled(std::uint32_t literal) { return (literal & 1) == 0; }
// The value a literal gives its cell when it is true.
constexpr std::uint8_t value_said_by(std::uint32_t literal) {
  return says_filled(literal) ? kFilled : kEmpty;
}

// ---- Reasons ----

// A line reason holds any line and any trail limit (types.h).
static_assert(kMaxLines <= std::uint32_t{1} << Reason::kLineBits);
static_assert(kMaxCells < std::uint32_t{1} << Reason::kTrailLimitBits);

// ---- Lines ----

// A line's cells as no line has them (a cell both filled and empty): as known cells, a slot of the
// solved lines that holds none yet; as a result, that no placement fits.
constexpr LineCells kNoPlacement{~std::uint64_t{0}, ~std::uint64_t{0}};

// Where a line's known cells go among its solved lines: the top bits of a multiplicative hash.
constexpr std::uint32_t solved_line_slot(LineCells known) {
  constexpr unsigned kSlotBits = std::bit_width(Solver::kSolvedLineSlots - 1);
  static_assert(std::uint64_t{1} << kSlotBits == Solver::kSolvedLineSlots);
  const std::uint64_t mixed =
      known.filled * 0x9E3779B97F4A7C15ull ^ known.empty * 0xC2B2AE3D27D4EB4Full;
  return static_cast<std::uint32_t>(mixed >> (64 - kSlotBits));
}

// ---- Trail positions ----

// A set of trail positions, a bit each, read back in trail order: what analysis needs of a sort
// by trail position, without the sort.
class TrailPositions {
 public:
  // For positions below `trail_size`.
  explicit TrailPositions(std::uint32_t trail_size) : words_((trail_size + 63) / 64) {
    std::fill_n(bits_.begin(), words_, 0);
  }

  void add(std::uint32_t position) { bits_[position / 64] |= std::uint64_t{1} << (position % 64); }

  template <typename Visit>
  void each_earliest_first(Visit visit) const {
    for (std::uint32_t word = 0; word < words_; ++word) {
      for (std::uint64_t bits = bits_[word]; bits != 0; bits &= bits - 1) {
        visit(word * 64 + static_cast<std::uint32_t>(std::countr_zero(bits)));
      }
    }
  }

  template <typename Visit>
  void each_latest_first(Visit visit) const {
    for (std::uint32_t word = words_; word-- > 0;) {
      for (std::uint64_t bits = bits_[word]; bits != 0;) {
        const auto top = static_cast<std::uint32_t>(63 - std::countl_zero(bits));
        bits &= ~(std::uint64_t{1} << top);
        visit(word * 64 + top);
      }
    }
  }

 private:
  std::array<std::uint64_t, (kMaxCells + 63) / 64> bits_;
  std::uint32_t words_;
};

// ---- Clauses ----

// Clause layout in the arena: {size, flags, literals...}, literals 0 and 1 watched. The flags hold
// two marks above the count of levels among its literals (its LBD, capped at 16 bits).
constexpr std::uint32_t kSizeWord = 0;
constexpr std::uint32_t kFlagsWord = 1;
constexpr std::uint32_t kLiteralsWord = 2;
constexpr std::uint32_t kKeepFlag = 1u << 31;  // a solution's blocking clause: never dropped
constexpr std::uint32_t kUsedFlag = 1u << 30;  // took part in a conflict since the last reduction
constexpr std::uint32_t kLbdMask = 0xFFFF;
static_assert((kLbdMask & (kKeepFlag | kUsedFlag)) == 0);

// Reductions sort the droppable clauses by their LBD into this many buckets (the last one for all
// the larger counts), and keep the glue clauses, those over at most the limits' glue_levels
// levels, as long as they fit in their share of the arena; past it the oldest of them are demoted
// to the ordinary tier, so that a long search keeps its recent glue and not only its first.
constexpr std::uint32_t kLbdBuckets = 64;
// A demoted clause's count of levels, one past the glue's, is a bucket below the last.
static_assert(limits_are_valid(SearchLimits{.glue_levels = kLbdBuckets - 2}));
static_assert(!limits_are_valid(SearchLimits{.glue_levels = kLbdBuckets - 1}));

// The reserve (solver.h) holds the next learned clause and a blocking one.
static_assert(kArenaReserve >= 2 * (kLiteralsWord + kMaxCells));
// The pool of watches is sized for clauses of at least four words (two literals and the header).
static_assert(kLiteralsWord + 2 >= 4);

// One clause in the arena, seen through its first word; with Word const, to be read only.
template <typename Word>
class BasicClauseView {
 public:
  explicit BasicClauseView(Word* words) : words_(words) {}

  std::uint32_t size() const { return words_[kSizeWord]; }
  std::uint32_t words() const { return kLiteralsWord + size(); }  // all of it, in the arena
  Word* literals() const { return words_ + kLiteralsWord; }
  std::uint32_t literal(std::uint32_t i) const { return words_[kLiteralsWord + i]; }

  void set_header(std::uint32_t size, std::uint32_t flags) const {
    words_[kSizeWord] = size;
    words_[kFlagsWord] = flags;
  }
  bool kept_for_good() const { return (words_[kFlagsWord] & kKeepFlag) != 0; }
  bool used() const { return (words_[kFlagsWord] & kUsedFlag) != 0; }
  void mark_used() const { words_[kFlagsWord] |= kUsedFlag; }
  void clear_used() const { words_[kFlagsWord] &= ~kUsedFlag; }
  std::uint32_t lbd_bucket() const {
    return std::min(words_[kFlagsWord] & kLbdMask, kLbdBuckets - 1);
  }
  bool glue(std::uint32_t glue_levels) const {
    return !kept_for_good() && lbd_bucket() <= glue_levels;
  }
  // Into the ordinary tier, as the closest of its clauses to glue.
  void demote(std::uint32_t glue_levels) const {
    words_[kFlagsWord] = (words_[kFlagsWord] & ~kLbdMask) | (glue_levels + 1);
  }

 private:
  Word* words_;
};
using ClauseView = BasicClauseView<std::uint32_t>;
using ReadClauseView = BasicClauseView<const std::uint32_t>;

// ---- Search constants ----

constexpr double kActivityDecay = 0.9;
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

void Solver::start(const Puzzle& puzzle, const SearchLimits& limits) {
  assert(limits_are_valid(limits));
  puzzle_ = puzzle;
  proof_.start(puzzle);
  cells_ = std::uint32_t{puzzle.columns} * puzzle.rows;
  limits_ = limits;
  bounds_.high_water = limits.arena_words / 2;
  bounds_.glue_words = limits.arena_words / 4;
  bounds_.watch_pool = limits.arena_words + kWatchPoolMargin;
  bounds_.glue_levels = limits.glue_levels;
  search_ = Search{};
  line_candidates_ = LineCandidates{};
  search_.conflicts_to_restart = std::uint64_t{limits.restart_unit} * luby(0);
  search_.reduce_limit = limits.first_reduce_limit;
  lines_ = LineQueue<kMaxLines>{};
  filled_ = empty_ = fixed_ = in_clause_ = CellBits{};
  // Only the literals of this puzzle's cells are ever watched.
  std::fill_n(watches_.begin(), 2 * cells_, WatchList{});
  level_stamp_.fill(0);
  if (++search_number_ == 0) {
    line_search_.fill(0);
    search_number_ = 1;
  }
  level_start_[0] = 0;

  for (std::uint32_t r = 0; r < puzzle.rows; ++r) {
    block_count_[r] = blocks_of(puzzle.row_clues[r], blocks_[r]);
  }
  for (std::uint32_t c = 0; c < puzzle.columns; ++c) {
    block_count_[kMaxRows + c] = blocks_of(puzzle.column_clues[c], blocks_[kMaxRows + c]);
  }
  for (std::uint32_t cell = 0; cell < cells_; ++cell) {
    cell_row_[cell] = static_cast<std::uint8_t>(cell / puzzle.columns);
    cell_column_[cell] = static_cast<std::uint8_t>(cell % puzzle.columns);
    value_[cell] = 0;
    literal_false_[literal_of(cell, true)] = literal_false_[literal_of(cell, false)] = 0;
    saved_value_[cell] = kEmpty;
    target_value_[cell] = 0;
    seen_[cell] = 0;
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

Verdict Solver::verdict() const { return search_.verdict; }

std::span<const Grid> Solver::solutions() const {
  return std::span(solutions_).first(search_.solution_count);
}

Progress Solver::progress() const {
  return Progress{search_.trail_size, cells_, search_.guesses, search_.conflicts};
}

Statistics Solver::statistics() const { return search_.statistics; }

std::span<const std::uint32_t> Solver::next_learned_clause(std::uint32_t& cursor) const {
  while (cursor < search_.arena_used) {
    const ReadClauseView clause(&arena_[cursor]);
    cursor += clause.words();
    if (!clause.kept_for_good()) return {clause.literals(), clause.size()};
  }
  return {};
}

void Solver::search_for_other(const Grid& cells) {
  backjump(0);
  search_.solution_count = 1;
  search_.target_size = 0;
  std::uint32_t count = 0;
  bool met = false;
  for (std::uint32_t cell = 0; cell < cells_; ++cell) {
    target_value_[cell] = 0;
    if (!cells.filled(cell_row_[cell], cell_column_[cell])) continue;
    const bool filled = solutions_[0].filled(cell_row_[cell], cell_column_[cell]);
    // The search decides on these cells early and tries the other value first, so that each
    // solution found differs in as many of them as it can: on a random 40 x 44 puzzle whose cells
    // are all open this takes half the time, against the other value first alone.
    saved_value_[cell] = filled ? kEmpty : kFilled;
    for (std::uint32_t i = 0; i < kOtherCellBumps; ++i) heap_.bump(cell);
    const std::uint32_t differs = literal_of(cell, !filled);
    met |= literal_is_true(differs);
    if (!literal_is_false(differs)) learned_[count++] = differs;
  }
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

// A seeded search starts with its own order of guesses (activities of 0 to 7 bumps, where all
// would be 0) and with about a quarter of its cells tried filled first (where all would be tried
// empty). Line logic from the empty grid looks at neither, so every search agrees on a puzzle that
// line logic settles, and seed 0 leaves the search as it always was.
void Solver::diversify(std::uint32_t seed) {
  if (seed == 0) return;
  std::uint64_t state = seed;
  for (std::uint32_t cell = 0; cell < cells_; ++cell) {
    // SplitMix64: a different stream of bits for each seed, from nothing but the seed.
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t bits = state;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    bits ^= bits >> 31;
    for (std::uint64_t bump = bits & 7; bump > 0; --bump) heap_.bump(cell);
    if ((bits >> 3 & 3) == 0) saved_value_[cell] = kFilled;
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
    if (search_.trail_size == cells_) {
      record_solution();
      return finish(Verdict::kOneSolutionLineByLine);
    }
    search_.phase = Phase::kSearch;
    return;
  }
  if (conflict.found()) {
    ++search_.conflicts;
    if (search_.decision_level == 0) {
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
        search_.arena_used > bounds_.high_water) {
      restart();
    }
    return;
  }
  if (search_.trail_size < cells_) return decide();

  record_solution();
  if (search_.solution_count == 2) return finish(Verdict::kMoreThanOneSolution);
  // Every other solution differs from this one in some guess: propagation is sound, so the
  // guesses alone lead to this solution.
  std::uint32_t count = 0;
  for (std::uint32_t level = search_.decision_level; level >= 1; --level) {
    learned_[count++] = negation_of(trail_[level_start_[level]]);
  }
  if (count == 0) return finish(Verdict::kOneSolutionNeedsGuesses);
  backjump(search_.decision_level - 1);
  learn(std::span(learned_).first(count), kKeepFlag);
}

void Solver::record_solution() {
  Grid& grid = solutions_[search_.solution_count++];
  grid = Grid{};
  for (std::uint32_t r = 0; r < puzzle_.rows; ++r) grid.rows[r] = filled_.by_row[r];
  proof_.solution(grid);
  assert(grid_satisfies(puzzle_, grid));
  assert(search_.solution_count < 2 || solutions_[0] != solutions_[1]);
}

// ---- Propagation ----

LineCells Solver::line_known(std::uint32_t line) const {
  if (line < kMaxRows) return {filled_.by_row[line], empty_.by_row[line]};
  return {filled_.by_column[line - kMaxRows], empty_.by_column[line - kMaxRows]};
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
  return literal_false_[negation_of(literal)] != 0;
}

bool Solver::literal_is_false(std::uint32_t literal) const { return literal_false_[literal] != 0; }

// The literal that the known `cell`'s value makes false.
std::uint32_t Solver::false_literal_of(std::uint32_t cell) const {
  return literal_of(cell, value_[cell] == kEmpty);
}

void Solver::assign(std::uint32_t literal, Reason reason, std::uint32_t solved_line) {
  const std::uint32_t cell = cell_of(literal);
  const bool filled = says_filled(literal);
  const std::uint32_t row = cell_row_[cell];
  const std::uint32_t column = cell_column_[cell];
  value_[cell] = value_said_by(literal);
  literal_false_[negation_of(literal)] = 1;
  level_[cell] = static_cast<std::uint16_t>(search_.decision_level);
  trail_position_[cell] = static_cast<std::uint16_t>(search_.trail_size);
  reason_[cell] = reason;
  trail_[search_.trail_size++] = static_cast<std::uint16_t>(literal);
  (filled ? filled_ : empty_).add(row, column);
  if (search_.decision_level == 0) fixed_.add(row, column);
  // A line that waits for nothing was solved with all its known cells and left this cell open, so
  // no part of them forces it: minimisation need not ask that line.
  const std::uint32_t column_line = kMaxRows + column;
  line_left_open_[cell] = static_cast<std::uint8_t>(
      (row != solved_line && !lines_.waiting(row) ? kRowLeftOpen : 0) |
      (column_line != solved_line && !lines_.waiting(column_line) ? kColumnLeftOpen : 0));
  // The line that settled the cell has nothing more to say about it.
  for (const std::uint32_t line : {row, column_line}) {
    if (line != solved_line) lines_.push(line);
  }
}

Solver::Conflict Solver::propagate() {
  Conflict conflict;
  for (;;) {
    while (search_.clauses_propagated < search_.trail_size) {
      conflict = propagate_clauses(trail_[search_.clauses_propagated++]);
      if (conflict.found()) return conflict;
    }
    if (lines_.empty()) return conflict;
    const std::uint32_t line = lines_.pop();
    if (!solve_one_line(line)) {
      conflict.line = line;
      return conflict;
    }
  }
}

bool Solver::solve_one_line(std::uint32_t line) {
  ++search_.work;
  const LineCells known = line_known(line);
  LineCells settled;
  if (search_.phase == Phase::kLineByLine) {
    // Line logic from the empty grid seldom meets a line's cells twice, and the slots would cost
    // a puzzle that it settles more in pages touched than they save.
    if (!solve_line(line_blocks(line), line_length(line), known, settled)) return false;
  } else {
    if (line_search_[line] != search_number_) {
      line_search_[line] = search_number_;
      // Known cells that no line has mark a slot that holds no result yet.
      solved_lines_[line].fill({kNoPlacement.filled, kNoPlacement.empty, 0, 0});
    }
    SolvedLine& slot = solved_lines_[line][solved_line_slot(known)];
    if (slot.known_filled != known.filled || slot.known_empty != known.empty) {
      slot.known_filled = known.filled;
      slot.known_empty = known.empty;
      if (!solve_line(line_blocks(line), line_length(line), known, settled)) settled = kNoPlacement;
      slot.settled_filled = settled.filled;
      slot.settled_empty = settled.empty;
    }
    settled = {slot.settled_filled, slot.settled_empty};
    if (settled == kNoPlacement) return false;
  }
  const Reason reason = Reason::line(line, search_.trail_size);
  for (std::uint64_t news = settled.filled & ~known.filled; news != 0; news &= news - 1) {
    assign(literal_of(line_cell(line, std::countr_zero(news)), true), reason, line);
  }
  for (std::uint64_t news = settled.empty & ~known.empty; news != 0; news &= news - 1) {
    assign(literal_of(line_cell(line, std::countr_zero(news)), false), reason, line);
  }
  return true;
}

// Visits the clauses watching the literal made false, newest first: the list's end back to its
// start. Those that stay are moved up behind the ones not yet visited, in their order.
Solver::Conflict Solver::propagate_clauses(std::uint32_t true_literal) {
  const std::uint32_t false_literal = negation_of(true_literal);
  WatchList& list = watches_[false_literal];
  const std::uint32_t size = list.size;
  std::uint32_t unvisited = size;  // entries [0, unvisited) are yet to be visited
  std::uint32_t staying = size;    // and [staying, size) were visited and stay
  Conflict conflict;
  while (unvisited > 0) {
    // The list's start is read afresh each time: moving a watch elsewhere may pack the pool.
    const std::uint32_t offset = watch_pool_[list.start + --unvisited];
    // The clauses lie far apart in the arena: asking early for the one four on hides the wait.
    if (unvisited >= 4) __builtin_prefetch(&arena_[watch_pool_[list.start + unvisited - 4]]);
    const ClauseView clause(&arena_[offset]);
    std::uint32_t* literals = clause.literals();
    const std::uint32_t watch = literals[0] == false_literal ? 0 : 1;
    const std::uint32_t other = literals[1 - watch];
    if (literal_is_true(other)) {
      watch_pool_[list.start + --staying] = offset;
      continue;
    }
    const std::uint32_t clause_size = clause.size();
    std::uint32_t replacement = 2;
    while (replacement < clause_size && literal_is_false(literals[replacement])) ++replacement;
    if (replacement < clause_size) {
      std::swap(literals[watch], literals[replacement]);
      add_watch(literals[watch], offset);
      continue;
    }
    watch_pool_[list.start + --staying] = offset;
    if (literal_is_false(other)) {
      conflict.clause = ClauseRef(offset);
      break;
    }
    assign(other, Reason::clause(ClauseRef(offset)), kNone);
  }
  std::copy(&watch_pool_[list.start + staying], &watch_pool_[list.start + size],
            &watch_pool_[list.start + unvisited]);
  list.size = unvisited + (size - staying);
  return conflict;
}

// Puts `offset` at the end of `literal`'s list of watches, its newest. A full list moves to the
// pool's end with twice the room (the room at the end is taken in place); a full pool is packed
// first.
void Solver::add_watch(std::uint32_t literal, std::uint32_t offset) {
  WatchList& list = watches_[literal];
  if (list.size == list.room) {
    if (list.start + list.room == search_.watches_used &&
        search_.watches_used < bounds_.watch_pool) {
      ++list.room;
      ++search_.watches_used;
    } else {
      std::uint32_t room = std::max<std::uint32_t>(4, 2 * list.room);
      if (search_.watches_used + room > bounds_.watch_pool) {
        pack_watches();
        room = std::min<std::uint32_t>(room, bounds_.watch_pool - search_.watches_used);
      }
      std::copy_n(&watch_pool_[list.start], list.size, &watch_pool_[search_.watches_used]);
      list.start = search_.watches_used;
      list.room = room;
      search_.watches_used += room;
    }
  }
  watch_pool_[list.start + list.size++] = offset;
}

// Moves every list down to the pool's start, in the order they lie, each with no spare room.
void Solver::pack_watches() {
  std::array<std::uint16_t, kMaxLiterals> by_start;
  const std::uint32_t literals = 2 * cells_;
  for (std::uint32_t literal = 0; literal < literals; ++literal) {
    by_start[literal] = static_cast<std::uint16_t>(literal);
  }
  std::sort(by_start.begin(), by_start.begin() + literals, [&](std::uint16_t a, std::uint16_t b) {
    return watches_[a].start < watches_[b].start;
  });
  std::uint32_t used = 0;
  for (std::uint32_t i = 0; i < literals; ++i) {
    WatchList& list = watches_[by_start[i]];
    std::copy_n(&watch_pool_[list.start], list.size, &watch_pool_[used]);
    list.start = used;
    list.room = list.size;
    used += list.size;
  }
  search_.watches_used = used;
}

// ---- Search ----

void Solver::decide() {
  std::uint32_t cell = heap_.pop();
  while (value_[cell] != 0) cell = heap_.pop();
  ++search_.guesses;
  level_start_[++search_.decision_level] = static_cast<std::uint16_t>(search_.trail_size);
  const std::uint8_t phase = target_value_[cell] != 0 ? target_value_[cell] : saved_value_[cell];
  assign(literal_of(cell, phase == kFilled), Reason::guess(), kNone);
}

void Solver::backjump(std::uint32_t level) {
  if (search_.decision_level <= level) return;
  const std::uint32_t keep = level_start_[level + 1];
  for (std::uint32_t i = search_.trail_size; i-- > keep;) {
    const std::uint32_t cell = cell_of(trail_[i]);
    filled_.remove(cell_row_[cell], cell_column_[cell]);
    empty_.remove(cell_row_[cell], cell_column_[cell]);
    saved_value_[cell] = value_[cell];
    value_[cell] = 0;
    literal_false_[negation_of(trail_[i])] = 0;
    if (!heap_.contains(cell)) heap_.insert(cell);
  }
  search_.trail_size = keep;
  search_.clauses_propagated = std::min(search_.clauses_propagated, keep);
  search_.decision_level = level;
  // Every line was at rest when the level above was entered.
  lines_.clear();
}

// ---- Conflict analysis ----

// Learns the first-UIP clause of `conflict`, cut down, and backjumps to where it asserts.
void Solver::analyze(const Conflict& conflict) {
  update_target_phase();
  std::uint32_t size = walk_to_first_uip(conflict);
  size = minimize(size);
  std::uint32_t back_level = 0;
  const std::uint32_t lbd = order_for_backjump(size, back_level);
  heap_.decay(kActivityDecay);
  backjump(back_level);
  learn(std::span(learned_).first(size), std::min(lbd, kLbdMask));
}

// The longest assignment without a conflict since the last restart: the search steers back to it,
// for a solution is likely near.
void Solver::update_target_phase() {
  if (search_.trail_size <= search_.target_size) return;
  search_.target_size = search_.trail_size;
  for (std::uint32_t i = 0; i < search_.trail_size; ++i) {
    const std::uint32_t cell = cell_of(trail_[i]);
    target_value_[cell] = value_[cell];
  }
}

// Resolves the conflict's reasons backwards along the trail until one cell of the conflict's level
// is left (the first unique implication point); learned_ then holds the clause, its asserting
// literal first, and the cells of its other literals are seen_. Gives its size.
std::uint32_t Solver::walk_to_first_uip(const Conflict& conflict) {
  Analysis analysis;
  if (!conflict.clause.is_none()) {
    take_reason(Reason::clause(conflict.clause), kNone, analysis);
  } else {
    take_reason(Reason::line(conflict.line, search_.trail_size), kNone, analysis);
  }
  std::uint32_t index = search_.trail_size;
  std::uint32_t asserting = 0;
  for (;;) {
    do --index;
    while (!seen_[cell_of(trail_[index])]);
    asserting = trail_[index];
    const std::uint32_t cell = cell_of(asserting);
    seen_[cell] = 0;
    if (--analysis.at_conflict_level == 0) break;
    take_reason(reason_[cell], cell, analysis);
  }
  learned_[0] = negation_of(asserting);
  return analysis.size;
}

// One false literal of a reason: its cell is seen, and bumped; of the conflict's level it is
// resolved on later, of an earlier level it goes into the clause. Cells of level 0 are known for
// good and never needed.
void Solver::take_literal(std::uint32_t false_literal, Analysis& analysis) {
  const std::uint32_t cell = cell_of(false_literal);
  if (seen_[cell] || level_[cell] == 0) return;
  seen_[cell] = 1;
  heap_.bump(cell);
  if (level_[cell] == search_.decision_level) {
    ++analysis.at_conflict_level;
  } else {
    learned_[analysis.size++] = false_literal;
  }
}

// The other literals of `cell`'s reason (with cell == kNone, of the conflict): a clause's own, or
// the line's explanation.
void Solver::take_reason(Reason reason, std::uint32_t cell, Analysis& analysis) {
  if (reason.is_line()) {
    const std::size_t count = explain_line(reason.line(), reason.trail_limit(), cell);
    for (std::size_t i = 0; i < count; ++i) take_literal(reason_literals_[i], analysis);
    return;
  }
  const ClauseView clause(&arena_[reason.clause_ref().offset()]);
  clause.mark_used();
  for (std::uint32_t i = 0; i < clause.size(); ++i) {
    const std::uint32_t literal = clause.literal(i);
    if (cell_of(literal) != cell) take_literal(literal, analysis);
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
  constexpr std::uint32_t kIndexBits = 8;
  constexpr std::uint32_t kIndexMask = (std::uint32_t{1} << kIndexBits) - 1;
  static_assert(kMaxLineLength <= kIndexMask + 1);
  static_assert(kMaxCells <= std::uint32_t{1} << (32 - kIndexBits));
  // The cells settled by one solving of a line share its known cells, and a conflict's analysis
  // often explains several of them in a row: the list is gathered once for them, as the trail
  // stays as it is until the analysis ends.
  LineCandidates& gathered = line_candidates_;
  if (gathered.conflict != search_.conflicts || gathered.line != line ||
      gathered.trail_limit != trail_limit) {
    gathered.conflict = search_.conflicts;
    gathered.line = line;
    gathered.trail_limit = trail_limit;
    gathered.given = LineCells{};
    TrailPositions on_trail(trail_limit);
    for (std::uint64_t bits = known.filled | known.empty; bits != 0; bits &= bits - 1) {
      const auto i = static_cast<std::uint32_t>(std::countr_zero(bits));
      const std::uint32_t at = first + i * stride;
      const std::uint32_t position = trail_position_[at];
      if (position >= trail_limit) continue;
      (known.filled & (bits & -bits) ? gathered.given.filled : gathered.given.empty) |=
          bits & -bits;
      if (level_[at] == 0) continue;
      on_trail.add(position);
    }
    std::size_t count = 0;
    on_trail.each_latest_first([&](std::uint32_t position) {
      const std::uint32_t at = cell_of(trail_[position]);
      const std::uint32_t index = line < kMaxRows ? cell_column_[at] : cell_row_[at];
      gathered.entries[count++] = position << kIndexBits | index;
    });
    gathered.count = count;
    // bits_before[k]: the cells of candidates [0, k).
    gathered.bits_before[0] = 0;
    for (std::size_t k = 0; k < count; ++k) {
      gathered.bits_before[k + 1] =
          gathered.bits_before[k] | std::uint64_t{1} << (gathered.entries[k] & kIndexMask);
    }
  }
  const std::array<std::uint32_t, kMaxLineLength>& candidates = gathered.entries;
  const std::array<std::uint64_t, kMaxLineLength + 1>& bits_before = gathered.bits_before;
  const std::size_t candidate_count = gathered.count;
  LineCells given = gathered.given;
  const std::uint32_t target_index = cell == kNone ? 0 : (cell - first) / stride;
  // The cell is forced when the line cannot take it the other way. Greedily leave out each known
  // cell, latest first, while the rest still leaves no placement.
  if (cell != kNone) {
    const std::uint64_t target_bit = std::uint64_t{1} << target_index;
    (value_[cell] == kFilled ? given.empty : given.filled) |= target_bit;
  }
  // Leaving out the next t candidates together still leaves no placement exactly when the cut
  // leaves out each of them in turn, as fewer known cells never fit fewer placements. So the next
  // candidate that the cut keeps is found by doubling t and then halving the gap, in fewer line
  // checks than one per candidate. A work unit is still counted for each candidate.
  search_.work += candidate_count;
  const auto fits_without = [&](std::size_t from, std::size_t to) {
    const std::uint64_t left_out = bits_before[to] & ~bits_before[from];
    return line_fits(line_blocks(line), length,
                     LineCells{given.filled & ~left_out, given.empty & ~left_out});
  };
  std::size_t count = 0;
  for (std::size_t next = 0; next < candidate_count;) {
    const std::size_t left = candidate_count - next;
    std::size_t fails = 0;  // leaving out this many of the next still leaves no placement
    std::size_t fits = 1;   // and this many leaves one, once a check has shown it
    for (;; fits = std::min(2 * fits, left)) {
      if (fits_without(next, next + fits)) break;
      fails = fits;
      if (fits == left) break;
    }
    if (fails == left) break;  // the rest all go
    while (fits - fails > 1) {
      const std::size_t middle = (fails + fits) / 2;
      (fits_without(next, next + middle) ? fits : fails) = middle;
    }
    const std::uint64_t left_out = bits_before[next + fails] & ~bits_before[next];
    given.filled &= ~left_out;
    given.empty &= ~left_out;
    const std::uint32_t kept = candidates[next + fails] & kIndexMask;
    reason_literals_[count++] = false_literal_of(first + kept * stride);
    next += fits;
  }
  return count;
}

// Leaves out of learned_[1 .. size) each literal that the earlier ones (as the clause first stood)
// force, through its reason or a line. Each leans only on literals before it on the trail, so
// those left out never lean on each other in a circle, and the rest force them all. Clears seen_
// for the clause's cells; gives the new size.
std::uint32_t Solver::minimize(std::uint32_t size) {
  // Into trail order. Each literal is false, the negation of its cell's entry on the trail.
  TrailPositions on_trail(search_.trail_size);
  for (std::uint32_t i = 1; i < size; ++i) on_trail.add(trail_position_[cell_of(learned_[i])]);
  std::uint32_t sorted = 1;
  on_trail.each_earliest_first(
      [&](std::uint32_t position) { learned_[sorted++] = negation_of(trail_[position]); });
  assert(sorted == size);
  // A mark on a literal left out (literals stay below it).
  constexpr std::uint32_t kLeftOut = 1u << 31;
  static_assert(kMaxLiterals <= kLeftOut);
  for (std::uint32_t i = 1; i < size; ++i) {
    const std::uint32_t cell = cell_of(learned_[i]);
    // A literal is left out through the earlier ones alone, so that none leans on a later one.
    assert(i == 1 || trail_position_[cell_of(learned_[i - 1] & ~kLeftOut)] < trail_position_[cell]);
    if (forced_by_earlier(cell)) learned_[i] |= kLeftOut;
    in_clause_.add(cell_row_[cell], cell_column_[cell]);
  }
  std::uint32_t kept = 1;
  for (std::uint32_t i = 1; i < size; ++i) {
    const std::uint32_t cell = cell_of(learned_[i] & ~kLeftOut);
    seen_[cell] = 0;
    in_clause_.remove(cell_row_[cell], cell_column_[cell]);
    if ((learned_[i] & kLeftOut) == 0) learned_[kept++] = learned_[i];
  }
  return kept;
}

// Whether the clause literals earlier on the trail than `cell` (in in_clause_; their cells are
// seen_) force `cell`'s value, with the cells of level 0: through its reason clause, or through its
// row or its column, whichever line settled it.
bool Solver::forced_by_earlier(std::uint32_t cell) {
  const Reason reason = reason_[cell];
  if (reason.is_clause()) {
    const ClauseView clause(&arena_[reason.clause_ref().offset()]);
    bool forced = true;
    for (std::uint32_t i = 0; forced && i < clause.size(); ++i) {
      const std::uint32_t other = cell_of(clause.literal(i));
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
    const std::uint64_t given = is_row ? in_clause_.by_row[row] | fixed_.by_row[row]
                                       : in_clause_.by_column[column] | fixed_.by_column[column];
    if (given == 0) continue;
    const LineCells known = line_known(line);
    // The cell itself the other way round: the line must not fit.
    LineCells tried{known.filled & given, known.empty & given};
    (filled ? tried.empty : tried.filled) |= bit;
    // The given cells were all known when the cell was set, and are known now.
    if ((line_left_open_[cell] & (is_row ? kRowLeftOpen : kColumnLeftOpen)) != 0) {
      assert(line_fits(line_blocks(line), line_length(line), tried));
      continue;
    }
    if (!line_fits(line_blocks(line), line_length(line), tried)) return true;
  }
  return false;
}

// Moves the literal of the highest level after the asserting one into learned_[1], where the
// clause is watched after the backjump to that level, which `back_level` gets (0 for a unit
// clause). Gives the clause's LBD: how many levels its literals are of.
std::uint32_t Solver::order_for_backjump(std::uint32_t size, std::uint32_t& back_level) {
  ++search_.level_stamp;
  std::uint32_t lbd = 1;
  for (std::uint32_t i = 1; i < size; ++i) {
    const std::uint32_t cell = cell_of(learned_[i]);
    if (level_[cell] > back_level) {
      back_level = level_[cell];
      std::swap(learned_[1], learned_[i]);
    }
    if (level_stamp_[level_[cell]] != search_.level_stamp) {
      level_stamp_[level_[cell]] = search_.level_stamp;
      ++lbd;
    }
  }
  return lbd;
}

// ---- Learned clauses ----

// Adds a clause whose first literal is unassigned and whose others are false, the second at the
// highest level among them, and sets the first.
void Solver::learn(std::span<const std::uint32_t> literals, std::uint32_t flags) {
  proof_.learned(literals, (flags & kKeepFlag) != 0);
  if (literals.size() == 1) {
    backjump(0);
    assign(literals[0], Reason::guess(), kNone);
    return;
  }
  assign(literals[0], Reason::clause(store_clause(literals, flags)), kNone);
}

ClauseRef Solver::store_clause(std::span<const std::uint32_t> literals, std::uint32_t flags) {
  const std::uint32_t offset = search_.arena_used;
  assert(offset + kLiteralsWord + literals.size() <= limits_.arena_words);
  const ClauseView clause(&arena_[offset]);
  clause.set_header(static_cast<std::uint32_t>(literals.size()), flags);
  std::copy(literals.begin(), literals.end(), clause.literals());
  add_watch(literals[0], offset);
  add_watch(literals[1], offset);
  search_.arena_used += clause.words();
  if (!clause.kept_for_good()) ++search_.statistics.learned_clauses;
  return ClauseRef(offset);
}

void Solver::restart() {
  backjump(0);
  if (search_.conflicts_to_restart == 0) {
    search_.target_size = 0;
    ++search_.statistics.restarts;
    search_.conflicts_to_restart =
        std::uint64_t{limits_.restart_unit} * luby(search_.statistics.restarts);
  }
  // Below the mark the next learned clauses have room; emptying the arena keeps the glue share and
  // the blocking clauses (a solution's and the demands), which fit below it (limits_are_valid()
  // and limits_hold_every_demand(), solver.h).
  const bool arena_high = search_.arena_used > bounds_.high_water;
  // Without a reduction, which lists the watches anew, they are packed: close together, and the
  // pool far from full.
  if (!arena_high && search_.statistics.learned_clauses < search_.reduce_limit)
    return pack_watches();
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
  if (search_.arena_used > bounds_.high_water) {
    ++search_.statistics.arena_emptied;
    reduce_clauses(true);
  }
  // However many clauses were kept, a step of new ones before the next reduction.
  search_.reduce_limit = std::max(search_.reduce_limit,
                                  search_.statistics.learned_clauses + limits_.reduce_limit_step);
}

// At level 0 no clause is the reason of anything still looked at, so any may go. Keeps the
// blocking clauses, the glue clauses within their share (the oldest past it demoted first), and
// those used since the last reduction; of the others the half with the most levels goes.
// Emptying the arena (`drop_all`) keeps only the blocking clauses and the glue within its share.
void Solver::reduce_clauses(bool drop_all) {
#if KV_SOLVER_CHECKED
  const ArenaCensus before = arena_census();
#endif
  const std::uint32_t glue_levels = bounds_.glue_levels;
  std::uint64_t glue_words = 0;
  for (std::uint32_t offset = 0; offset < search_.arena_used;) {
    const ClauseView clause(&arena_[offset]);
    if (clause.glue(glue_levels)) glue_words += clause.words();
    offset += clause.words();
  }
  for (std::uint32_t offset = 0; offset < search_.arena_used && glue_words > bounds_.glue_words;) {
    const ClauseView clause(&arena_[offset]);
    if (clause.glue(glue_levels)) {
      clause.demote(glue_levels);
      ++search_.statistics.glue_demoted;
      glue_words -= clause.words();
    }
    offset += clause.words();
  }
  auto droppable = [drop_all, glue_levels](const ClauseView& clause) {
    return !clause.kept_for_good() && !clause.glue(glue_levels) && (drop_all || !clause.used());
  };
  std::array<std::uint32_t, kLbdBuckets> by_lbd{};
  std::uint32_t candidates = 0;
  for (std::uint32_t offset = 0; offset < search_.arena_used;) {
    const ClauseView clause(&arena_[offset]);
    if (droppable(clause)) {
      ++by_lbd[clause.lbd_bucket()];
      ++candidates;
    }
    offset += clause.words();
  }
  // Drop from the highest counts of levels down until half the candidates are gone.
  std::uint32_t to_drop = drop_all ? candidates : candidates / 2;
  std::array<std::uint32_t, kLbdBuckets> drop_at{};
  for (std::uint32_t lbd = kLbdBuckets; lbd-- > 0 && to_drop > 0;) {
    drop_at[lbd] = std::min(by_lbd[lbd], to_drop);
    to_drop -= drop_at[lbd];
  }
  std::uint32_t kept_end = 0;
  for (std::uint32_t offset = 0; offset < search_.arena_used;) {
    const ClauseView clause(&arena_[offset]);
    const std::uint32_t words = clause.words();
    if (droppable(clause) && drop_at[clause.lbd_bucket()] > 0) {
      --drop_at[clause.lbd_bucket()];
      proof_.dropped(std::span(clause.literals(), clause.size()));
      --search_.statistics.learned_clauses;
    } else {
      std::copy_n(&arena_[offset], words, &arena_[kept_end]);
      ClauseView(&arena_[kept_end]).clear_used();
      kept_end += words;
    }
    offset += words;
  }
  search_.arena_used = kept_end;
  relink_watches();
#if KV_SOLVER_CHECKED
  proof_.reduced(before, arena_census(), search_.statistics.learned_clauses, drop_all);
#endif
}

// The clauses of the arena counted by a walk over it, for the tests and for the checked build's
// check of each reduction (proof_check.h).
ArenaCensus Solver::arena_census() const {
  ArenaCensus census;
  for (std::uint32_t offset = 0; offset < search_.arena_used;) {
    const ReadClauseView clause(&arena_[offset]);
    offset += clause.words();
    if (!clause.kept_for_good()) {
      ++census.learned_clauses;
      continue;
    }
    ++census.kept_clauses;
    census.kept_words += clause.words();
    census.kept_hash = (census.kept_hash ^ clause.size()) * 0x100000001B3ull;
    for (std::uint32_t i = 0; i < clause.size(); ++i) {
      census.kept_hash = (census.kept_hash ^ clause.literal(i)) * 0x100000001B3ull;
    }
  }
  return census;
}

// Lists the watches anew, each literal's clauses in the order they lie in the arena (the newest
// last), each list with no spare room.
void Solver::relink_watches() {
  watches_.fill(WatchList{});
  for (std::uint32_t offset = 0; offset < search_.arena_used;) {
    const ClauseView clause(&arena_[offset]);
    ++watches_[clause.literal(0)].room;
    ++watches_[clause.literal(1)].room;
    offset += clause.words();
  }
  std::uint32_t used = 0;
  for (WatchList& list : watches_) {
    list.start = used;
    used += list.room;
  }
  search_.watches_used = used;
  for (std::uint32_t offset = 0; offset < search_.arena_used;) {
    const ClauseView clause(&arena_[offset]);
    for (std::uint32_t watch = 0; watch < 2; ++watch) {
      WatchList& list = watches_[clause.literal(watch)];
      watch_pool_[list.start + list.size++] = offset;
    }
    offset += clause.words();
  }
}

}  // namespace kv::solve
