// Vivification of the learned clauses kept by a reduction: each clause's literals assumed false one
// by one at level 0, with the lines and the clauses propagated after each, until a conflict or a
// literal of the clause found true. The assumptions that the conflict (or that literal) leans on
// are a clause that the search's own propagation shows, among the clause's literals; when it is
// shorter it takes the clause's place.
#include <algorithm>
#include <cassert>

#include "solve/clause_layout.h"
#include "solve/solver.h"

namespace kv::solve {
namespace {

// A round takes at most this share of the work that the search did since the round before.
constexpr std::uint64_t kVivifyWorkPercent = 10;

}  // namespace

// At level 0 after a reduction: the clauses not tried before, fewest levels first and then newest
// first, within the round's share of the work. Level 0 must be at rest (every line and clause
// propagated), as the trials leave it.
void Solver::vivify_clauses() {
  if (search_.decision_level != 0 || !lines_.empty() ||
      search_.clauses_propagated < search_.trail_size) {
    return;
  }
  const std::uint64_t until =
      search_.work + (search_.work - search_.work_after_vivify) * kVivifyWorkPercent / 100;
  std::uint32_t candidates = 0;
  for (std::uint32_t offset = 0; offset < search_.arena_used;) {
    const ClauseView clause(&arena_[offset]);
    if (!clause.kept_for_good() && !clause.vivified() && candidates < kMaxVivifyCandidates) {
      vivify_order_[candidates++] = std::uint64_t{clause.lbd_bucket()} << 32 | (kNone - offset);
    }
    offset += clause.words();
  }
  std::sort(vivify_order_.begin(), vivify_order_.begin() + candidates);
  std::copy_n(saved_value_.begin(), cells_, vivify_saved_value_.begin());
  std::uint32_t count = 0;
  std::uint32_t words_used = 0;
  std::uint32_t unit = kNone;
  for (std::uint32_t i = 0; i < candidates && search_.work < until; ++i) {
    const std::uint32_t offset = kNone - static_cast<std::uint32_t>(vivify_order_[i]);
    const ClauseView clause(&arena_[offset]);
    if (count == kMaxVivified || words_used + clause.words() > kVivifiedWords) break;
    clause.mark_vivified();
    const std::uint32_t size = vivify_one(offset);
    if (size == 0) continue;
    const std::span<const std::uint32_t> shorter = std::span(learned_).first(size);
    proof_.learned(shorter, false);
    proof_.dropped(std::span(clause.literals(), clause.size()));
    vivified_[count++] = std::uint64_t{offset} << 32 | words_used;
    if (size == 1) {
      // The clause goes: the unit takes its place at level 0, after the rewrite.
      unit = learned_[0];
      vivified_words_[words_used++] = 0;
      vivified_words_[words_used++] = 0;
      break;
    }
    vivified_words_[words_used++] = size;
    vivified_words_[words_used++] =
        (clause.flags() & ~kLbdMask) | std::min(clause.flags() & kLbdMask, size);
    std::copy_n(learned_.begin(), size, vivified_words_.begin() + words_used);
    words_used += size;
  }
  std::copy_n(vivify_saved_value_.begin(), cells_, saved_value_.begin());
  if (count > 0) rewrite_vivified(count);
  if (unit != kNone) assign(unit, Reason::guess(), kNone);
  search_.work_after_vivify = search_.work;
}

// Tries the clause at `offset`: gives the size of the shorter clause it comes to, in learned_, or
// 0 when it comes to none shorter (or is true for good). Leaves the search at level 0.
std::uint32_t Solver::vivify_one(std::uint32_t offset) {
  const ClauseView clause(&arena_[offset]);
  const std::uint32_t size = clause.size();
  // Propagation moves the clause's own literals about as it watches them anew.
  std::copy_n(clause.literals(), size, vivify_literals_.begin());
  for (std::uint32_t i = 0; i < size; ++i) {
    if (literal_is_true(vivify_literals_[i])) return 0;  // at level 0: true for good
  }
  Conflict conflict;
  std::uint32_t implied = kNone;
  for (std::uint32_t i = 0; i < size; ++i) {
    const std::uint32_t literal = vivify_literals_[i];
    // False at level 0, or by the literals assumed before it: the clause needs it no more.
    if (literal_is_false(literal)) continue;
    if (literal_is_true(literal)) {
      implied = literal;
      break;
    }
    level_start_[++search_.decision_level] = static_cast<std::uint16_t>(search_.trail_size);
    assign(negation_of(literal), Reason::guess(), kNone);
    conflict = propagate();
    if (conflict.found()) break;
  }
  std::uint32_t shorter = 0;
  if (conflict.found() || implied != kNone) shorter = vivified_clause(conflict, implied);
  backjump(0);
  return shorter < size ? shorter : 0;
}

// The clause that the trial shows: the literals assumed false that `conflict`, or the true
// clause literal `implied`, leans on through reasons and lines (with `implied` itself), in
// learned_. Gives its size.
std::uint32_t Solver::vivified_clause(const Conflict& conflict, std::uint32_t implied) {
  // The lists that explain_line() gathered are for the trail of the search's own conflict.
  line_candidates_.conflict = ~std::uint64_t{0};
  std::uint32_t size = 0;
  if (implied != kNone) {
    learned_[size++] = implied;
    mark_for_vivify(reason_[cell_of(implied)], cell_of(implied));
  } else if (!conflict.clause.is_none()) {
    mark_for_vivify(Reason::clause(conflict.clause), kNone);
  } else {
    mark_for_vivify(Reason::line(conflict.line, search_.trail_size), kNone);
  }
  for (std::uint32_t index = search_.trail_size; index-- > level_start_[1];) {
    const std::uint32_t cell = cell_of(trail_[index]);
    if (!seen_[cell]) continue;
    seen_[cell] = 0;
    if (reason_[cell].is_guess()) {
      learned_[size++] = negation_of(trail_[index]);
    } else {
      mark_for_vivify(reason_[cell], cell);
    }
  }
  line_candidates_.conflict = ~std::uint64_t{0};
  return size;
}

// Marks seen_ the cells above level 0 of `cell`'s reason (with cell == kNone, of the conflict).
void Solver::mark_for_vivify(Reason reason, std::uint32_t cell) {
  if (reason.is_line()) {
    const std::size_t count = explain_line(reason.line(), reason.trail_limit(), cell);
    for (std::size_t i = 0; i < count; ++i) seen_[cell_of(reason_literals_[i])] = 1;
    return;
  }
  const ClauseView clause(&arena_[reason.clause_ref().offset()]);
  for (std::uint32_t i = 0; i < clause.size(); ++i) {
    const std::uint32_t other = cell_of(clause.literal(i));
    if (other != cell && level_[other] != 0) seen_[other] = 1;
  }
}

// Puts the `count` clauses of vivified_ in their old ones' places, the arena closed up behind
// them, and lists the watches anew. A clause of no literals is one that a unit replaced.
void Solver::rewrite_vivified(std::uint32_t count) {
  std::sort(vivified_.begin(), vivified_.begin() + count);
  std::uint32_t next = 0;
  std::uint32_t kept_end = 0;
  for (std::uint32_t offset = 0; offset < search_.arena_used;) {
    const std::uint32_t words = ClauseView(&arena_[offset]).words();
    if (next < count && vivified_[next] >> 32 == offset) {
      const std::uint32_t* shorter = &vivified_words_[static_cast<std::uint32_t>(vivified_[next])];
      ++next;
      if (shorter[kSizeWord] == 0) {
        --search_.statistics.learned_clauses;
      } else {
        std::copy_n(shorter, kLiteralsWord + shorter[kSizeWord], &arena_[kept_end]);
        kept_end += kLiteralsWord + shorter[kSizeWord];
      }
    } else {
      std::copy_n(&arena_[offset], words, &arena_[kept_end]);
      kept_end += words;
    }
    offset += words;
  }
  assert(next == count);
  search_.arena_used = kept_end;
  relink_watches();
}

}  // namespace kv::solve
