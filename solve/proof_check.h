// The solver's answers checked as they are made, in the checked build (KV_SOLVER_CHECKED): every
// clause the search learns must follow by reverse propagation (its literals all assumed false,
// the lines solved by the plain line solver of plain_line_solver.h, which shares nothing with the
// search's, and the clauses learned so far propagated, a conflict must come), every verdict that
// rests on the empty clause must follow the same way, and every grid must make the clues as a plain
// count of its runs says. The line constraints take the place that the original clauses have in a
// SAT solver's proof. A failed check prints what failed, the clause and the puzzle on the error
// stream and aborts.
//
// In every other build the checker is an empty class whose calls do nothing.
#ifndef KELVO_SOLVE_PROOF_CHECK_H_
#define KELVO_SOLVE_PROOF_CHECK_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "puzzle/line_clues.h"
#include "puzzle/puzzle_format.h"
#include "solve/grid.h"
#include "solve/line_solver.h"
#include "solve/types.h"

namespace kv::solve {

// What the solver's arena holds, counted by a walk over it around each reduction: the clauses
// kept for good (the blocking ones and the demands) by their count and a hash of their sizes and
// literals in arena order, and the learned clauses beside them.
struct ArenaCensus {
  std::uint32_t kept_clauses = 0;
  std::uint64_t kept_words = 0;
  std::uint64_t kept_hash = 0;
  std::uint32_t learned_clauses = 0;
};

#if KV_SOLVER_CHECKED

class ProofCheck {
 public:
  // The literals are the solver's (Literal, types.h), and the checker keeps their indices alone:
  // 2 * cell says "filled", 2 * cell + 1 "empty", cell = row * columns + column.
  void start(const Puzzle& puzzle);
  // A clause the search learned; `blocking` for the one that shuts out the solution just found
  // (it follows from nothing: its literals, all assumed false, must lead to that solution).
  void learned(std::span<const Literal> literals, bool blocking);
  // A clause the caller demands once the first two solutions are found (Solver::search_for_other(),
  // which kv_hint asks for a solution that differs from the first in given cells, hint/hint.cc):
  // taken as given, like the clues, and the
  // solutions count from the first one again.
  void demanded(std::span<const Literal> literals);
  // The solution that the next demand differs from, in place of this search's first: another
  // search's (kv_hint runs several side by side, solve/portfolio.h), found at any point of this
  // one. The demand's verdict of no other solution must then rest on the empty clause too.
  void referred_to(const Grid& first);
  // Literals taken as true from the start, like the clues (Solver::fix_cells()).
  void fixed(std::span<const Literal> literals);
  // A clause the search no longer keeps; never a blocking clause nor a demand, which stay for
  // good.
  void dropped(std::span<const Literal> literals);
  // A reduction of the arena (`emptied` when it dropped all it may): the clauses kept for good
  // must be as they were, and as many as the checker holds; the learned ones as many as the
  // solver counts (`learned_count`).
  void reduced(const ArenaCensus& before, const ArenaCensus& after, std::uint32_t learned_count,
               bool emptied);
  void solution(const Grid& grid);
  void verdict(Verdict verdict, std::span<const Grid> solutions);

 private:
  static constexpr std::size_t kMaxCells = kMaxColumns * kMaxRows;
  static constexpr std::size_t kMaxLiterals = 2 * kMaxCells;
  static constexpr std::size_t kMaxClauses = std::size_t{1} << 20;
  static constexpr std::size_t kWords = std::size_t{1} << 23;  // literals of the clauses kept
  static constexpr std::size_t kBuckets = std::size_t{1} << 16;
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  static constexpr std::size_t kLineAnswers = std::size_t{1} << 16;

  struct LineAnswer {
    std::uint32_t puzzle_stamp = 0;  // 0 for none
    std::uint32_t line = kNone;
    bool fits = false;
    std::uint64_t known_filled = 0;
    std::uint64_t known_empty = 0;
    std::uint64_t filled = 0;  // every cell known then (the known ones too), unless !fits
    std::uint64_t empty = 0;
  };

  std::span<const std::uint32_t> indices_of(std::span<const Literal> literals);
  [[noreturn]] void fail(const char* what, std::span<const std::uint32_t> literals) const;
  bool refuted_by_propagation(std::span<const std::uint32_t> false_literals);
  bool propagate();
  const LineAnswer& solved_line(std::uint32_t line, std::uint32_t length, std::uint64_t filled,
                                std::uint64_t empty);
  void assign(std::uint32_t literal);
  void undo_to(std::uint32_t trail_size);
  void settle_fixed();
  void add_clause(std::span<const std::uint32_t> literals, bool kept);
  void compact();
  bool attach(std::uint32_t clause);
  std::uint32_t hash_of(std::span<const std::uint32_t> literals) const;
  bool literal_is_true(std::uint32_t literal) const;
  bool literal_is_false(std::uint32_t literal) const;
  bool clues_fail() const;
  bool grid_makes_clues(const Grid& grid) const;

  Puzzle puzzle_;
  std::uint32_t columns_ = 0;
  std::uint32_t rows_ = 0;
  std::uint32_t cells_ = 0;
  LineClues clues_;

  // The cells known for good (up to fixed_size_ on the trail), and those of a check under way.
  std::array<std::uint8_t, kMaxCells> value_{};
  std::array<std::uint16_t, kMaxCells> trail_{};
  std::uint32_t trail_size_ = 0;
  std::uint32_t fixed_size_ = 0;
  bool refuted_ = false;  // the empty clause follows: the clues have no solution left
  bool lines_alone_settle_ = false;
  Grid lines_alone_grid_{};

  // The lines waiting to be solved, first in, first out: a ring of the checker's own, not the
  // search's LineQueue (solve/line_queue.h), so that no code of the propagation being checked runs
  // inside its check; only the plain tables of puzzle/ are shared. undo_to() empties it.
  std::array<std::uint8_t, kMaxLines> line_queue_{};
  std::array<bool, kMaxLines> line_queued_{};
  std::uint32_t line_queue_head_ = 0;
  std::uint32_t line_queue_size_ = 0;
  std::array<LineAnswer, kLineAnswers> line_answers_{};
  std::uint32_t puzzle_stamp_ = 0;

  // Clauses one after another in words_, each clause's literals from clause_begin_, the first two
  // watched: watch 2 * clause + k (of literal k) is chained from watch_head_ of its literal
  // through next_watch_. Clauses of one literal are not kept: it is known for good at once.
  std::array<std::uint32_t, kWords> words_;
  std::uint32_t words_used_ = 0;
  std::array<std::uint32_t, kMaxClauses> clause_begin_;
  std::array<std::uint16_t, kMaxClauses> clause_size_;
  std::array<bool, kMaxClauses> dropped_;
  std::array<bool, kMaxClauses> kept_;  // a blocking clause or a demand
  std::array<std::uint32_t, kMaxClauses> bucket_next_;
  std::uint32_t clause_count_ = 0;
  std::uint32_t kept_count_ = 0;  // clauses of kept_ held, all of two literals or more
  std::array<std::uint32_t, kBuckets> bucket_head_;
  std::array<std::uint32_t, kMaxLiterals> watch_head_;
  std::array<std::uint32_t, 2 * kMaxClauses> next_watch_;
  std::uint32_t clauses_done_ = 0;  // trail entries whose watches were visited

  std::uint32_t solutions_seen_ = 0;
  Grid first_solution_{};
  bool blocking_added_ = false;
  std::array<std::uint8_t, kMaxLiterals> mark_{};
  std::array<std::uint32_t, kMaxCells> given_{};  // the literals of a call, their indices
};

#else

class ProofCheck {
 public:
  void start(const Puzzle&) {}
  void learned(std::span<const Literal>, bool) {}
  void demanded(std::span<const Literal>) {}
  void referred_to(const Grid&) {}
  void fixed(std::span<const Literal>) {}
  void dropped(std::span<const Literal>) {}
  void reduced(const ArenaCensus&, const ArenaCensus&, std::uint32_t, bool) {}
  void solution(const Grid&) {}
  void verdict(Verdict, std::span<const Grid>) {}
};

#endif

}  // namespace kv::solve

#endif  // KELVO_SOLVE_PROOF_CHECK_H_
