// Conflict analysis: the first-UIP clause of a conflict, its lines' explanations cut down, the
// clause minimised and ordered for the backjump.
#include <algorithm>
#include <bit>
#include <cassert>

#include "solve/solver.h"

namespace kv::solve {
namespace {

constexpr double kActivityDecay = 0.9;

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

}  // namespace

// Learns the first-UIP clause of `conflict`, cut down, and backjumps to where it asserts.
void Solver::analyze(const Conflict& conflict) {
  // The longest assignment without a conflict since the last restart: the search steers back to
  // it, for a solution is likely near.
  phases_.offer_target(trail_);
  std::uint32_t size = walk_to_first_uip(conflict);
  size = minimize(size);
  std::uint32_t back_level = 0;
  const std::uint32_t lbd = order_for_backjump(size, back_level);
  heap_.decay(kActivityDecay);
  backjump(back_level);
  learn(std::span(learned_).first(size), std::min(lbd, kLbdMask));
}

// Resolves the conflict's reasons backwards along the trail until one cell of the conflict's level
// is left (the first unique implication point); learned_ then holds the clause, its asserting
// literal first, and the cells of its other literals are seen. Gives its size.
std::uint32_t Solver::walk_to_first_uip(const Conflict& conflict) {
  Analysis analysis;
  if (!conflict.clause.is_none()) {
    take_reason(Reason::clause(conflict.clause), Cell(), analysis);
  } else {
    take_reason(Reason::line(conflict.line, trail_.size()), Cell(), analysis);
  }
  std::uint32_t index = trail_.size();
  Literal asserting{};
  for (;;) {
    do --index;
    while (!marks_.seen(cell_of(trail_.literal(index))));
    asserting = trail_.literal(index);
    const Cell cell = cell_of(asserting);
    marks_.unsee(cell);
    if (--analysis.at_conflict_level == 0) break;
    take_reason(trail_.reason(cell), cell, analysis);
  }
  learned_[0] = negation_of(asserting);
  return analysis.size;
}

// One false literal of a reason: its cell is seen, and bumped; of the conflict's level it is
// resolved on later, of an earlier level it goes into the clause. Cells of level 0 are known for
// good and never needed.
void Solver::take_literal(Literal false_literal, Analysis& analysis) {
  const Cell cell = cell_of(false_literal);
  if (marks_.seen(cell) || trail_.level(cell) == 0) return;
  marks_.see(cell);
  heap_.bump(cell.index());
  if (trail_.level(cell) == trail_.decision_level()) {
    ++analysis.at_conflict_level;
  } else {
    learned_[analysis.size++] = false_literal;
  }
}

// The other literals of `cell`'s reason (with no cell, of the conflict): a clause's own, or
// the line's explanation.
void Solver::take_reason(Reason reason, Cell cell, Analysis& analysis) {
  if (reason.is_line()) {
    const std::size_t count = explain_line(reason.line(), reason.trail_limit(), cell);
    for (std::size_t i = 0; i < count; ++i) take_literal(reason_literals_[i], analysis);
    return;
  }
  const ClauseView clause = clauses_.clause(reason.clause_ref());
  clause.mark_used();
  for (std::uint32_t i = 0; i < clause.size(); ++i) {
    const Literal literal = clause.literal(i);
    if (cell_of(literal) != cell) take_literal(literal, analysis);
  }
}

// The known cells of `line` that were on the trail before `trail_limit`, as false literals in
// reason_literals_, cut down to a set that still forces `cell` (or, with no cell, still
// leaves no placement). Cells settled at level 0 are always known, so they are never listed.
std::size_t Solver::explain_line(std::uint32_t line, std::uint32_t trail_limit, Cell cell) {
  const std::uint32_t length = line_length(line);
  const LineCells known = known_.line(line);
  const std::uint32_t first = line_cell(line, 0).index();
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
      const Cell at(first + i * stride);
      const std::uint32_t position = trail_.position(at);
      if (position >= trail_limit) continue;
      (known.filled & (bits & -bits) ? gathered.given.filled : gathered.given.empty) |=
          bits & -bits;
      if (trail_.level(at) == 0) continue;
      on_trail.add(position);
    }
    std::size_t count = 0;
    on_trail.each_latest_first([&](std::uint32_t position) {
      const Cell at = cell_of(trail_.literal(position));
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
  const std::uint32_t target_index = cell.is_none() ? 0 : (cell.index() - first) / stride;
  // The cell is forced when the line cannot take it the other way. Greedily leave out each known
  // cell, latest first, while the rest still leaves no placement.
  if (!cell.is_none()) {
    const std::uint64_t target_bit = std::uint64_t{1} << target_index;
    (trail_.value(cell) == Trail::kFilled ? given.empty : given.filled) |= target_bit;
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
    reason_literals_[count++] = trail_.false_literal_of(Cell(first + kept * stride));
    next += fits;
  }
  return count;
}

// Leaves out of learned_[1 .. size) each literal that the earlier ones (as the clause first stood)
// force, through its reason or a line. Each leans only on literals before it on the trail, so
// those left out never lean on each other in a circle, and the rest force them all. Clears the
// marks of the clause's cells; gives the new size.
std::uint32_t Solver::minimize(std::uint32_t size) {
  // Into trail order. Each literal is false, the negation of its cell's entry on the trail.
  TrailPositions on_trail(trail_.size());
  for (std::uint32_t i = 1; i < size; ++i) on_trail.add(trail_.position(cell_of(learned_[i])));
  std::uint32_t sorted = 1;
  on_trail.each_earliest_first(
      [&](std::uint32_t position) { learned_[sorted++] = negation_of(trail_.literal(position)); });
  assert(sorted == size);
  for (std::uint32_t i = 1; i < size; ++i) {
    const Cell cell = cell_of(learned_[i]);
    // A literal is left out through the earlier ones alone, so that none leans on a later one.
    assert(i == 1 || trail_.position(cell_of(learned_[i - 1])) < trail_.position(cell));
    // Still seen, for the literals after it.
    if (forced_by_earlier(cell)) marks_.leave_out(cell);
    marks_.add_to_clause(cell_row_[cell], cell_column_[cell]);
  }
  std::uint32_t kept = 1;
  for (std::uint32_t i = 1; i < size; ++i) {
    const Cell cell = cell_of(learned_[i]);
    const bool left_out = marks_.left_out(cell);
    marks_.unsee(cell);
    marks_.remove_from_clause(cell_row_[cell], cell_column_[cell]);
    if (!left_out) learned_[kept++] = learned_[i];
  }
  return kept;
}

// Whether the clause literals earlier on the trail than `cell` (in the clause's marks; their
// cells are seen) force `cell`'s value, with the cells of level 0: through its reason clause, or
// through its row or its column, whichever line settled it.
bool Solver::forced_by_earlier(Cell cell) {
  const Reason reason = trail_.reason(cell);
  if (reason.is_clause()) {
    const ClauseView clause = clauses_.clause(reason.clause_ref());
    bool forced = true;
    for (std::uint32_t i = 0; forced && i < clause.size(); ++i) {
      const Cell other = cell_of(clause.literal(i));
      forced = other == cell || marks_.seen(other) || trail_.level(other) == 0;
    }
    if (forced) return true;
  }
  const std::uint32_t row = cell_row_[cell];
  const std::uint32_t column = cell_column_[cell];
  const bool filled = trail_.value(cell) == Trail::kFilled;
  const CellBits& in_clause = marks_.in_clause();
  const CellBits& fixed = known_.fixed();
  for (const std::uint32_t line : {row, static_cast<std::uint32_t>(kMaxRows + column)}) {
    const bool is_row = line < kMaxRows;
    const std::uint64_t bit = std::uint64_t{1} << (is_row ? column : row);
    const std::uint64_t given = is_row ? in_clause.by_row[row] | fixed.by_row[row]
                                       : in_clause.by_column[column] | fixed.by_column[column];
    if (given == 0) continue;
    const LineCells known = known_.line(line);
    // The cell itself the other way round: the line must not fit.
    LineCells tried{known.filled & given, known.empty & given};
    (filled ? tried.empty : tried.filled) |= bit;
    // The given cells were all known when the cell was set, and are known now.
    if (trail_.left_open_by(cell, is_row)) {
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
    const Cell cell = cell_of(learned_[i]);
    const std::uint32_t level = trail_.level(cell);
    if (level > back_level) {
      back_level = level;
      std::swap(learned_[1], learned_[i]);
    }
    if (level_stamp_[level] != search_.level_stamp) {
      level_stamp_[level] = search_.level_stamp;
      ++lbd;
    }
  }
  return lbd;
}

}  // namespace kv::solve
