#include "solve/proof_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "solve/plain_line_solver.h"
#include "solve/types.h"

namespace kv::solve {
namespace {

// The lowest bit of a literal is its sense, so `literal ^ 1` is its negation: literals 14 and 15
// both speak of cell 7, the first as filled, the second as empty.
constexpr std::uint32_t cell_of(std::uint32_t literal) { return literal / 2; }
constexpr std::uint8_t value_making_true(std::uint32_t literal) {
  return literal % 2 == 0 ? kPlainFilled : kPlainEmpty;
}

template <std::size_t Capacity>
void print_clues(const char* name, std::size_t index, const ClueList<Capacity>& list) {
  std::fprintf(stderr, "  %s %zu:", name, index + 1);
  for (const std::uint8_t number : list.numbers()) std::fprintf(stderr, " %u", unsigned{number});
  std::fprintf(stderr, "\n");
}

}  // namespace

// Does not return, so callers go on as if the condition they tested holds. Positions count from 1:
// with 5 columns, literal 15 is cell 7 and prints as `2,3.`. The tests for zero columns keep a
// division by zero out of the message.
void ProofCheck::fail(const char* what, std::span<const std::uint32_t> literals) const {
  std::fprintf(stderr, "proof check failed: %s\n  clause (row,column filled or empty):", what);
  for (const std::uint32_t literal : literals) {
    const std::uint32_t cell = cell_of(literal);
    std::fprintf(stderr, " %u,%u%s", columns_ == 0 ? 0 : cell / columns_ + 1,
                 columns_ == 0 ? 0 : cell % columns_ + 1, literal % 2 == 0 ? "#" : ".");
  }
  std::fprintf(stderr, "\n  puzzle %u x %u\n", columns_, rows_);
  for (std::size_t r = 0; r < rows_; ++r) print_clues("row", r, puzzle_.row_clues[r]);
  for (std::size_t c = 0; c < columns_; ++c) print_clues("column", c, puzzle_.column_clues[c]);
  std::abort();
}

void ProofCheck::start(const Puzzle& puzzle) {
  puzzle_ = puzzle;
  columns_ = puzzle.columns;
  rows_ = puzzle.rows;
  cells_ = columns_ * rows_;
  clues_ = line_clues_of(puzzle);
  std::fill_n(value_.begin(), cells_, kPlainUnknown);
  trail_size_ = fixed_size_ = 0;
  refuted_ = false;
  words_used_ = clause_count_ = kept_count_ = clauses_done_ = 0;
  bucket_head_.fill(kNone);
  watch_head_.fill(kNone);
  line_queued_.fill(false);
  line_queue_head_ = line_queue_size_ = 0;
  ++puzzle_stamp_;  // the answers kept are another puzzle's
  solutions_seen_ = 0;
  blocking_added_ = false;

  // Line logic from the empty grid, which is where the solver starts too.
  for (std::uint32_t r = 0; r < rows_; ++r) {
    line_queued_[r] = true;
    line_queue_[line_queue_size_++] = static_cast<std::uint8_t>(r);
  }
  for (std::uint32_t c = 0; c < columns_; ++c) {
    line_queued_[kMaxRows + c] = true;
    line_queue_[line_queue_size_++] = static_cast<std::uint8_t>(kMaxRows + c);
  }
  settle_fixed();
  lines_alone_settle_ = !refuted_ && fixed_size_ == cells_;
  lines_alone_grid_ = Grid{};
  for (std::uint32_t cell = 0; lines_alone_settle_ && cell < cells_; ++cell) {
    lines_alone_grid_.set(cell / columns_, cell % columns_, value_[cell] == kPlainFilled);
  }
}

// The checker works on the literals' indices alone.
std::span<const std::uint32_t> ProofCheck::indices_of(std::span<const Literal> literals) {
  if (literals.size() > given_.size()) fail("a clause longer than the cells", {});
  for (std::size_t i = 0; i < literals.size(); ++i) given_[i] = literals[i].index();
  return std::span(given_).first(literals.size());
}

void ProofCheck::learned(std::span<const Literal> given, bool blocking) {
  const std::span<const std::uint32_t> literals = indices_of(given);
  for (const std::uint32_t literal : literals) {
    if (cell_of(literal) >= cells_) fail("a literal names no cell", literals);
  }
  if (!blocking) {
    if (!refuted_by_propagation(literals)) fail("a learned clause does not follow", literals);
    add_clause(literals, false);
    return;
  }
  // The guesses that led to the solution found: assumed again, they lead to it by propagation
  // alone, so the clause shuts out that one grid and no other.
  if (solutions_seen_ != 1 || blocking_added_) fail("a blocking clause out of turn", literals);
  for (const std::uint32_t literal : literals) {
    if (literal_is_true(literal)) fail("a blocking clause true for good", literals);
    if (!literal_is_false(literal)) assign(literal ^ 1);
  }
  if (propagate()) fail("a blocking clause whose guesses conflict", literals);
  for (std::uint32_t cell = 0; cell < cells_; ++cell) {
    const bool filled = first_solution_.filled(cell / columns_, cell % columns_);
    if (value_[cell] != (filled ? kPlainFilled : kPlainEmpty)) {
      fail("a blocking clause whose guesses do not lead to the solution", literals);
    }
  }
  undo_to(fixed_size_);
  blocking_added_ = true;
  add_clause(literals, true);
}

void ProofCheck::demanded(std::span<const Literal> given) {
  const std::span<const std::uint32_t> literals = indices_of(given);
  for (const std::uint32_t literal : literals) {
    if (cell_of(literal) >= cells_) fail("a literal names no cell", literals);
  }
  if (solutions_seen_ < 2) fail("a demand before two solutions", literals);
  solutions_seen_ = 1;
  add_clause(literals, true);
}

void ProofCheck::referred_to(const Grid& first) {
  if (!grid_makes_clues(first)) fail("a first solution that does not make the clues", {});
  first_solution_ = first;
  // As if this search had found it and a second: demanded() counts the solutions from it again.
  solutions_seen_ = 2;
  blocking_added_ = true;
}

void ProofCheck::fixed(std::span<const Literal> given) {
  const std::span<const std::uint32_t> literals = indices_of(given);
  for (const std::uint32_t literal : literals) {
    if (cell_of(literal) >= cells_) fail("a literal names no cell", literals);
    add_clause(std::span(&literal, 1), true);
  }
}

void ProofCheck::dropped(std::span<const Literal> given) {
  if (refuted_) return;  // clauses are no longer kept once the empty clause follows
  const std::span<const std::uint32_t> literals = indices_of(given);
  for (std::uint32_t literal : literals) mark_[literal] = 1;
  // A learned clause may have the literals of a kept one: that learned one is the one dropped.
  std::uint32_t clause = bucket_head_[hash_of(literals)];
  std::uint32_t kept_match = kNone;
  for (; clause != kNone; clause = bucket_next_[clause]) {
    if (dropped_[clause] || clause_size_[clause] != literals.size()) continue;
    const std::uint32_t* begin = &words_[clause_begin_[clause]];
    if (!std::all_of(begin, begin + clause_size_[clause],
                     [&](std::uint32_t l) { return mark_[l]; })) {
      continue;
    }
    if (!kept_[clause]) break;
    kept_match = clause;
  }
  for (std::uint32_t literal : literals) mark_[literal] = 0;
  if (clause == kNone && kept_match != kNone) fail("a clause kept for good dropped", literals);
  if (clause == kNone) fail("a clause dropped that was never learned", literals);
  dropped_[clause] = true;  // its watches are unchained when next met
}

void ProofCheck::reduced(const ArenaCensus& before, const ArenaCensus& after,
                         std::uint32_t learned_count, bool emptied) {
  const char* what = emptied ? "an emptied arena" : "a reduced arena";
  if (after.kept_clauses != before.kept_clauses || after.kept_words != before.kept_words ||
      after.kept_hash != before.kept_hash) {
    std::fprintf(stderr,
                 "proof check failed: %s changed its kept clauses (%u clauses, %llu words"
                 " before; %u, %llu after)\n",
                 what, before.kept_clauses, static_cast<unsigned long long>(before.kept_words),
                 after.kept_clauses, static_cast<unsigned long long>(after.kept_words));
    fail("the kept clauses changed", {});
  }
  if (after.learned_clauses != learned_count) {
    std::fprintf(stderr, "proof check failed: %s holds %u learned clauses, counted as %u\n", what,
                 after.learned_clauses, learned_count);
    fail("the learned clauses miscounted", {});
  }
  // Once the empty clause follows the checker holds no more clauses.
  if (!refuted_ && after.kept_clauses != kept_count_) {
    std::fprintf(stderr, "proof check failed: %s holds %u kept clauses, the checker %u\n", what,
                 after.kept_clauses, kept_count_);
    fail("the kept clauses differ from the checker's", {});
  }
}

void ProofCheck::solution(const Grid& grid) {
  if (!grid_makes_clues(grid)) fail("a grid that does not make the clues", {});
  if (solutions_seen_ == 1 && grid == first_solution_) fail("the same grid twice", {});
  // Every clause kept follows from the clues (and the blocking clause), so a grid that makes the
  // clues makes every clause true.
  for (std::uint32_t clause = 0; clause < clause_count_; ++clause) {
    if (dropped_[clause]) continue;
    const std::span literals(&words_[clause_begin_[clause]], clause_size_[clause]);
    const bool satisfied = std::any_of(literals.begin(), literals.end(), [&](std::uint32_t l) {
      return grid.filled(cell_of(l) / columns_, cell_of(l) % columns_) == (l % 2 == 0);
    });
    if (!satisfied) fail("a solution against a learned clause", literals);
  }
  // Only the first grid is kept; a second one just raises the count.
  if (solutions_seen_++ == 0) first_solution_ = grid;
}

void ProofCheck::verdict(Verdict verdict, std::span<const Grid> solutions) {
  switch (verdict) {
    case Verdict::kNoSolution:
      if (!solutions.empty()) fail("no solution, with a solution", {});
      // Unequal row and column totals rule out a solution even where propagation meets no
      // conflict, so the plain clue check is accepted as a reason too. With no literal assumed and
      // everything already settled, the second test comes down to `refuted_`.
      if (!clues_fail() && !refuted_by_propagation({})) fail("no solution, not refuted", {});
      return;
    case Verdict::kOneSolutionLineByLine:
      if (solutions.size() != 1 || solutions_seen_ != 1) fail("one solution, not one", {});
      // The grid must equal the one recorded in `start`, before any clause could help.
      if (!lines_alone_settle_ || solutions[0] != lines_alone_grid_) {
        fail("line by line, where line logic does not settle the grid", {});
      }
      return;
    case Verdict::kOneSolutionNeedsGuesses:
      if (solutions.size() != 1 || solutions_seen_ != 1) fail("one solution, not one", {});
      if (lines_alone_settle_) fail("guesses, where line logic settles the grid", {});
      // Shut out by its blocking clause, no other grid is left; without one, the search found
      // the solution by propagation alone.
      if (blocking_added_) {
        if (!refuted_by_propagation({})) fail("no second solution, not refuted", {});
      } else if (!refuted_ && fixed_size_ != cells_) {
        fail("one solution without a guess, not settled", {});
      }
      return;
    case Verdict::kMoreThanOneSolution:
      if (solutions.size() != 2 || solutions_seen_ != 2) fail("more than one, not two", {});
      return;
  }
}

// ---- Propagation ----

bool ProofCheck::literal_is_true(std::uint32_t literal) const {
  // An unknown cell makes a literal neither true nor false, so `!literal_is_false` also covers
  // literals still open.
  return value_[cell_of(literal)] == value_making_true(literal);
}

bool ProofCheck::literal_is_false(std::uint32_t literal) const {
  return value_[cell_of(literal)] == value_making_true(literal ^ 1);
}

// Whether assuming `false_literals` all false leads to a conflict.
bool ProofCheck::refuted_by_propagation(std::span<const std::uint32_t> false_literals) {
  if (refuted_) return true;
  for (const std::uint32_t literal : false_literals) {
    // A literal already true means the clause holds anyway: it is known for good, or its negation
    // stands earlier in the same clause and was just assumed false.
    if (literal_is_true(literal)) {
      undo_to(fixed_size_);
      return true;
    }
    if (!literal_is_false(literal)) assign(literal ^ 1);
  }
  const bool conflict = propagate();
  // Each way out after an assumption undoes the trail, so a check leaves no trace in the cell
  // values.
  undo_to(fixed_size_);
  return conflict;
}

// The cell must be unknown, or it would stand on the trail twice. Only the two lines through it
// are queued here; its clauses are visited later, when `propagate` reaches the trail entry. With
// 10 columns, literal 47 is cell 23 and queues row 2 and column `kMaxRows + 3`, counted from 0.
void ProofCheck::assign(std::uint32_t literal) {
  const std::uint32_t cell = cell_of(literal);
  value_[cell] = value_making_true(literal);
  trail_[trail_size_++] = static_cast<std::uint16_t>(literal);
  const std::uint32_t row = cell / columns_;
  const std::uint32_t column = cell % columns_;
  for (const std::uint32_t line : {row, static_cast<std::uint32_t>(kMaxRows + column)}) {
    // A line waits in the queue at most once, so the ring of `kMaxLines` entries cannot overflow.
    if (line_queued_[line]) continue;
    line_queued_[line] = true;
    line_queue_[(line_queue_head_ + line_queue_size_++) % kMaxLines] =
        static_cast<std::uint8_t>(line);
  }
}

void ProofCheck::undo_to(std::uint32_t trail_size) {
  while (trail_size_ > trail_size) value_[cell_of(trail_[--trail_size_])] = kPlainUnknown;
  // Entries cut from the trail no longer count as visited; otherwise new ones in their places
  // would be skipped. Watches stay where they moved, since undoing only makes fewer literals
  // false.
  clauses_done_ = std::min(clauses_done_, trail_size_);
  // The lines left over were queued for cells now taken back, or by a check that stopped at a
  // conflict. Their flags are cleared with them, or `assign` would never queue those lines again.
  for (; line_queue_size_ > 0; --line_queue_size_) {
    line_queued_[line_queue_[line_queue_head_]] = false;
    line_queue_head_ = (line_queue_head_ + 1) % kMaxLines;
  }
}

// The clauses watching each literal made false, then the lines, until nothing changes; true on a
// conflict.
bool ProofCheck::propagate() {
  // Clauses run until the trail holds nothing unvisited, then a single line is solved, and its new
  // cells go through the clauses before the next line.
  for (;;) {
    while (clauses_done_ < trail_size_) {
      const std::uint32_t false_literal = trail_[clauses_done_++] ^ 1;
      // `link` is the slot that holds the current watch, either the head or the previous watch's
      // next entry, so a watch is unchained by overwriting that slot.
      std::uint32_t* link = &watch_head_[false_literal];
      while (*link != kNone) {
        const std::uint32_t watch = *link;
        const std::uint32_t clause = watch / 2;
        if (dropped_[clause]) {
          *link = next_watch_[watch];
          continue;
        }
        std::uint32_t* literals = &words_[clause_begin_[clause]];
        // Watch 13, for instance, belongs to clause 6 and its literal 1, so the other watched
        // literal is literal 0.
        const std::uint32_t k = watch % 2;
        const std::uint32_t other = literals[1 - k];
        // A true literal satisfies the clause, so this watch may stay on a false one.
        if (literal_is_true(other)) {
          link = &next_watch_[watch];
          continue;
        }
        std::uint32_t replacement = 2;
        while (replacement < clause_size_[clause] && literal_is_false(literals[replacement])) {
          ++replacement;
        }
        if (replacement < clause_size_[clause]) {
          // The swap keeps the watched literals in the first two places. The next watch is saved
          // through `link` before `next_watch_` is overwritten, and the new literal is not false,
          // so it joins a different chain from the one being walked.
          std::swap(literals[k], literals[replacement]);
          *link = next_watch_[watch];
          next_watch_[watch] = watch_head_[literals[k]];
          watch_head_[literals[k]] = watch;
          continue;
        }
        // All the other literals are false: if `other` is too, the clause is broken, and if not,
        // it is forced. The watch stays, since `other` comes later on the trail and is undone no
        // later than the false literal.
        if (literal_is_false(other)) return true;
        assign(other);
        link = &next_watch_[watch];
      }
    }
    if (line_queue_size_ == 0) return false;
    // First in, first out: the lines nearest the cells assumed are solved first.
    const std::uint32_t line = line_queue_[line_queue_head_];
    line_queue_head_ = (line_queue_head_ + 1) % kMaxLines;
    --line_queue_size_;
    // The flag is cleared before the line is solved, so cells settled in it can queue it again.
    line_queued_[line] = false;
    const bool is_row = line < kMaxRows;
    const std::uint32_t length = is_row ? columns_ : rows_;
    const auto cell_at = [&](std::uint32_t i) {
      return is_row ? line * columns_ + i : i * columns_ + (line - kMaxRows);
    };
    // Bit i stands for cell i of the line, in both masks and in the answer.
    std::uint64_t filled = 0;
    std::uint64_t empty = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
      filled |= std::uint64_t{value_[cell_at(i)] == kPlainFilled} << i;
      empty |= std::uint64_t{value_[cell_at(i)] == kPlainEmpty} << i;
    }
    const LineAnswer& answer = solved_line(line, length, filled, empty);
    if (!answer.fits) return true;
    for (std::uint32_t i = 0; i < length; ++i) {
      const std::uint32_t cell = cell_at(i);
      // The answer repeats the cells known before, and assigning those again would put them on the
      // trail twice.
      if (value_[cell] != kPlainUnknown) continue;
      if ((answer.filled >> i) & 1) assign(2 * cell);
      if ((answer.empty >> i) & 1) assign(2 * cell + 1);
    }
  }
}

// What the plain line solver settles on `line` with these cells known. The same states of a line
// come back from check to check, so its answers are kept in a table by state, each one as the
// plain line solver gave it.
const ProofCheck::LineAnswer& ProofCheck::solved_line(std::uint32_t line, std::uint32_t length,
                                                      std::uint64_t filled, std::uint64_t empty) {
  const std::uint64_t key = (filled * 0x9E3779B97F4A7C15ull) ^ (empty * 0xC2B2AE3D27D4EB4Full) ^
                            (std::uint64_t{line} * 0x165667B19E3779F9ull);
  LineAnswer& answer = line_answers_[(key >> 40) % kLineAnswers];
  if (answer.puzzle_stamp == puzzle_stamp_ && answer.line == line &&
      answer.known_filled == filled && answer.known_empty == empty) {
    return answer;
  }
  std::array<std::uint8_t, kMaxLineLength> cells{};
  for (std::uint32_t i = 0; i < length; ++i) {
    cells[i] = (filled >> i) & 1 ? kPlainFilled : (empty >> i) & 1 ? kPlainEmpty : kPlainUnknown;
  }
  answer.puzzle_stamp = puzzle_stamp_;
  answer.line = line;
  answer.known_filled = filled;
  answer.known_empty = empty;
  answer.fits = plain_settle_line(clues_.of(line), std::span(cells).first(length));
  answer.filled = answer.empty = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    answer.filled |= std::uint64_t{cells[i] == kPlainFilled} << i;
    answer.empty |= std::uint64_t{cells[i] == kPlainEmpty} << i;
  }
  return answer;
}

// Propagates what is known for good; a conflict there refutes the clues.
void ProofCheck::settle_fixed() {
  if (refuted_) return;
  if (propagate()) {
    refuted_ = true;
    undo_to(fixed_size_);
    return;
  }
  // Everything on the trail now follows without assumptions, so later undos stop here.
  fixed_size_ = trail_size_;
}

// ---- The clauses ----

std::uint32_t ProofCheck::hash_of(std::span<const std::uint32_t> literals) const {
  std::uint64_t sum = 0;
  // A sum does not depend on order, so a clause lands in the same bucket however its literals have
  // been swapped.
  for (const std::uint32_t literal : literals) sum += (literal + 1) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::uint32_t>((sum >> 40) % kBuckets);
}

void ProofCheck::add_clause(std::span<const std::uint32_t> literals, bool kept) {
  if (refuted_) return;
  if (literals.empty()) {
    refuted_ = true;
    return;
  }
  if (literals.size() == 1) {
    if (literal_is_false(literals[0])) refuted_ = true;
    if (!literal_is_true(literals[0]) && !refuted_) assign(literals[0]);
    return settle_fixed();
  }
  if (words_used_ + literals.size() > kWords || clause_count_ == kMaxClauses) compact();
  if (words_used_ + literals.size() > kWords || clause_count_ == kMaxClauses) {
    fail("more clauses kept than the checker holds", literals);
  }
  const std::uint32_t clause = clause_count_++;
  clause_begin_[clause] = words_used_;
  clause_size_[clause] = static_cast<std::uint16_t>(literals.size());
  dropped_[clause] = false;
  kept_[clause] = kept;
  kept_count_ += kept;
  std::copy(literals.begin(), literals.end(), &words_[words_used_]);
  words_used_ += static_cast<std::uint32_t>(literals.size());
  if (!attach(clause)) refuted_ = true;
  settle_fixed();
}

// Chains a clause (of two literals or more) into its bucket and the watches of two literals not
// false for good, or of its one such literal, set true now when it is not yet, and any other;
// false when all its literals are false.
bool ProofCheck::attach(std::uint32_t clause) {
  std::uint32_t* literals = &words_[clause_begin_[clause]];
  const std::uint32_t size = clause_size_[clause];
  // Literals not false come first, so the two watched places get the best choice. With literal 3
  // false and 8 and 10 open, 3 8 10 becomes 8 10 3.
  std::stable_partition(literals, literals + size,
                        [&](std::uint32_t l) { return !literal_is_false(l); });
  const std::uint32_t bucket = hash_of(std::span(literals, size));
  bucket_next_[clause] = bucket_head_[bucket];
  bucket_head_[bucket] = clause;
  for (std::uint32_t k = 0; k < 2; ++k) {
    next_watch_[2 * clause + k] = watch_head_[literals[k]];
    watch_head_[literals[k]] = 2 * clause + k;
  }
  if (literal_is_false(literals[0])) return false;
  // The second watch sits on a literal already false, whose trail entry may have been visited
  // before, so waiting for it could miss the forced literal.
  if (literal_is_false(literals[1]) && !literal_is_true(literals[0])) assign(literals[0]);
  return true;
}

// Packs the clauses still kept to the front of the tables, and chains them again.
void ProofCheck::compact() {
  std::uint32_t kept = 0;
  std::uint32_t kept_words = 0;
  for (std::uint32_t clause = 0; clause < clause_count_; ++clause) {
    if (dropped_[clause]) continue;
    std::copy_n(&words_[clause_begin_[clause]], clause_size_[clause], &words_[kept_words]);
    clause_begin_[kept] = kept_words;
    clause_size_[kept] = clause_size_[clause];
    dropped_[kept] = false;
    kept_[kept] = kept_[clause];
    kept_words += clause_size_[clause];
    ++kept;
  }
  clause_count_ = kept;
  words_used_ = kept_words;
  bucket_head_.fill(kNone);
  watch_head_.fill(kNone);
  for (std::uint32_t clause = 0; clause < clause_count_; ++clause) attach(clause);
}

// ---- Plain checks ----

// Clues that no grid makes at a glance: a line too short for its blocks, or rows and columns
// that do not add up to the same number of cells.
bool ProofCheck::clues_fail() const {
  unsigned row_cells = 0;
  unsigned column_cells = 0;
  for (std::uint32_t line = 0; line < kMaxLines; ++line) {
    const bool is_row = line < kMaxRows;
    if (is_row ? line >= rows_ : line - kMaxRows >= columns_) continue;
    unsigned needed = 0;
    const std::span<const std::uint8_t> blocks = clues_.of(line);
    for (std::size_t j = 0; j < blocks.size(); ++j) {
      needed += blocks[j] + (j > 0);
      (is_row ? row_cells : column_cells) += blocks[j];
    }
    if (needed > (is_row ? columns_ : rows_)) return true;
  }
  return row_cells != column_cells;
}

bool ProofCheck::grid_makes_clues(const Grid& grid) const {
  for (std::size_t r = 0; r < kMaxRows; ++r) {
    const std::uint64_t inside =
        r < rows_ && columns_ > 0 ? ~std::uint64_t{0} >> (64 - columns_) : 0;
    if ((grid.rows[r] & ~inside) != 0) return false;
  }
  // A plain count of the runs of each line, held against the blocks of its clues.
  return line_clues_of(grid, puzzle_.columns, puzzle_.rows) == clues_;
}

}  // namespace kv::solve
