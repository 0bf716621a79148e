// What the solver's files share of its words inside: the literals over the cells and the layout
// of a clause in the arena (solver.cc keeps the arena, vivify.cc shortens its clauses).
#ifndef KELVO_SOLVE_CLAUSE_LAYOUT_H_
#define KELVO_SOLVE_CLAUSE_LAYOUT_H_

#include <algorithm>
#include <cstdint>

#include "solve/solver.h"

namespace kv::solve {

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

// Clause layout in the arena: {size, flags, literals...}, literals 0 and 1 watched. The flags hold
// three marks above the count of levels among its literals (its LBD, capped at 16 bits).
constexpr std::uint32_t kSizeWord = 0;
constexpr std::uint32_t kFlagsWord = 1;
constexpr std::uint32_t kLiteralsWord = 2;
constexpr std::uint32_t kKeepFlag = 1u << 31;  // a solution's blocking clause: never dropped
constexpr std::uint32_t kUsedFlag = 1u << 30;  // took part in a conflict since the last reduction
constexpr std::uint32_t kVivifiedFlag = 1u << 29;  // shortened by vivification, or tried
constexpr std::uint32_t kLbdMask = 0xFFFF;
static_assert((kLbdMask & (kKeepFlag | kUsedFlag | kVivifiedFlag)) == 0);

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
  bool vivified() const { return (words_[kFlagsWord] & kVivifiedFlag) != 0; }
  void mark_vivified() const { words_[kFlagsWord] |= kVivifiedFlag; }
  std::uint32_t flags() const { return words_[kFlagsWord]; }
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

}  // namespace kv::solve

#endif  // KELVO_SOLVE_CLAUSE_LAYOUT_H_
