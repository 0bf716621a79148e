// The learned clauses' upkeep: a clause learned or demanded into the arena, the arena reduced at a
// restart, and what it holds counted for the tests and the checked build.
#include <algorithm>
#include <array>

#include "solve/solver.h"

namespace kv::solve {

// A demoted clause's count of levels, one past the glue's, is a bucket below the last
// (clause_store.h).
static_assert(limits_are_valid(SearchLimits{.glue_levels = kLbdBuckets - 2}));
static_assert(!limits_are_valid(SearchLimits{.glue_levels = kLbdBuckets - 1}));
// The reserve (solver.h) holds the next learned clause and a blocking one.
static_assert(kArenaReserve >= 2 * (kLiteralsWord + kMaxCells));

std::span<const std::uint32_t> Solver::next_learned_clause(std::uint32_t& cursor) const {
  for (ClauseRef ref = clauses_.next_clause(cursor); !ref.is_none();
       ref = clauses_.next_clause(cursor)) {
    const ReadClauseView clause = clauses_.clause(ref);
    if (!clause.kept_for_good()) return {clause.literals(), clause.size()};
  }
  return {};
}

// Adds a clause whose first literal is unassigned and whose others are false, the second at the
// highest level among them, and sets the first.
void Solver::learn(std::span<const Literal> literals, std::uint32_t flags) {
  proof_.learned(literals, (flags & kKeepFlag) != 0);
  if (literals.size() == 1) {
    backjump(0);
    assign(literals[0], Reason::guess(), kNone);
    return;
  }
  assign(literals[0], Reason::clause(store_clause(literals, flags)), kNone);
}

ClauseRef Solver::store_clause(std::span<const Literal> literals, std::uint32_t flags) {
  if ((flags & kKeepFlag) == 0) ++search_.statistics.learned_clauses;
  return clauses_.add(literals, flags);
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
  clauses_.each_clause([&](const ClauseView& clause) {
    if (clause.glue(glue_levels)) glue_words += clause.words();
  });
  clauses_.each_clause([&](const ClauseView& clause) {
    if (glue_words > bounds_.glue_words && clause.glue(glue_levels)) {
      clause.demote(glue_levels);
      ++search_.statistics.glue_demoted;
      glue_words -= clause.words();
    }
  });
  auto droppable = [drop_all, glue_levels](const ClauseView& clause) {
    return !clause.kept_for_good() && !clause.glue(glue_levels) && (drop_all || !clause.used());
  };
  std::array<std::uint32_t, kLbdBuckets> by_lbd{};
  std::uint32_t candidates = 0;
  clauses_.each_clause([&](const ClauseView& clause) {
    if (droppable(clause)) {
      ++by_lbd[clause.lbd_bucket()];
      ++candidates;
    }
  });
  // Drop from the highest counts of levels down until half the candidates are gone.
  std::uint32_t to_drop = drop_all ? candidates : candidates / 2;
  std::array<std::uint32_t, kLbdBuckets> drop_at{};
  for (std::uint32_t lbd = kLbdBuckets; lbd-- > 0 && to_drop > 0;) {
    drop_at[lbd] = std::min(by_lbd[lbd], to_drop);
    to_drop -= drop_at[lbd];
  }
  clauses_.keep_only([&](const ClauseView& clause) {
    if (!droppable(clause) || drop_at[clause.lbd_bucket()] == 0) return true;
    --drop_at[clause.lbd_bucket()];
#if KV_SOLVER_CHECKED
    // At level 0 no line reason is explained, so its table is free to hold the clause.
    for (std::uint32_t i = 0; i < clause.size(); ++i) reason_literals_[i] = clause.literal(i);
    proof_.dropped(std::span(reason_literals_).first(clause.size()));
#endif
    --search_.statistics.learned_clauses;
    return false;
  });
#if KV_SOLVER_CHECKED
  proof_.reduced(before, arena_census(), search_.statistics.learned_clauses, drop_all);
#endif
}

// The clauses of the arena counted by a walk over it, for the tests and for the checked build's
// check of each reduction (proof_check.h).
ArenaCensus Solver::arena_census() const {
  ArenaCensus census;
  clauses_.each_clause([&](const ReadClauseView& clause) {
    if (!clause.kept_for_good()) {
      ++census.learned_clauses;
      return;
    }
    ++census.kept_clauses;
    census.kept_words += clause.words();
    census.kept_hash = (census.kept_hash ^ clause.size()) * 0x100000001B3ull;
    for (std::uint32_t i = 0; i < clause.size(); ++i) {
      census.kept_hash = (census.kept_hash ^ clause.literal(i).index()) * 0x100000001B3ull;
    }
  });
  return census;
}

}  // namespace kv::solve
