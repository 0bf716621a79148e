// The search's learned clauses: a fixed arena of words, each clause as {size, flags,
// literals...} with literals 0 and 1 watched, and for each literal the list of the clauses
// watching it, as their offsets in a fixed pool beside the arena, so that propagation reads a
// clause only when it visits it.
#ifndef KELVO_SOLVE_CLAUSE_STORE_H_
#define KELVO_SOLVE_CLAUSE_STORE_H_

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

#include "solve/types.h"

namespace kv::solve {

// A clause in the arena: {size, flags, literals...}, literals 0 and 1 watched. The flags hold two
// marks above the count of levels among its literals (its LBD, capped at 16 bits).
inline constexpr std::uint32_t kLiteralsWord = 2;
inline constexpr std::uint32_t kKeepFlag = 1u << 31;  // a blocking clause or a demand: kept
inline constexpr std::uint32_t kUsedFlag = 1u << 30;  // in a conflict since the last reduction
inline constexpr std::uint32_t kLbdMask = 0xFFFF;
static_assert((kLbdMask & (kKeepFlag | kUsedFlag)) == 0);
static_assert(kMaxArenaWords <= std::uint32_t{1} << 31);  // offsets below a line reason's bit

// Reductions sort the droppable clauses by their LBD into this many buckets (the last one for all
// the larger counts).
inline constexpr std::uint32_t kLbdBuckets = 64;

// One clause in the arena, seen through its first word; with Word const, to be read only.
template <typename Word>
class BasicClauseView {
 public:
  explicit BasicClauseView(Word* words) : words_(words) {}

  std::uint32_t size() const { return words_[kSizeWord]; }
  std::uint32_t words() const { return kLiteralsWord + size(); }  // all of it, in the arena
  // The literals as the arena keeps them, their index each.
  Word* literals() const { return words_ + kLiteralsWord; }
  Literal literal(std::uint32_t i) const { return Literal(words_[kLiteralsWord + i]); }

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
  static constexpr std::uint32_t kSizeWord = 0;
  static constexpr std::uint32_t kFlagsWord = 1;

  Word* words_;
};
using ClauseView = BasicClauseView<std::uint32_t>;
using ReadClauseView = BasicClauseView<const std::uint32_t>;

class ClauseStore {
 public:
  // Every clause has at least four words and two watches, so the watches in use never exceed half
  // the arena words of a search; twice that and a margin leaves room to move the longest list once
  // packed, and is what a search uses of the pool.
  static constexpr std::uint32_t kWatchPoolMargin = 64;
  static_assert(kLiteralsWord + 2 >= 4);

  // One literal's watches: the offsets of the clauses watching it, at entries [start, start +
  // size) of the pool, oldest first, with room for `room` of them there. (No initial values:
  // start() sets the lists of the puzzle's literals.)
  struct WatchList {
    std::uint32_t start;
    std::uint32_t size;
    std::uint32_t room;
  };

  // Empty, for a search over `literals` literals within `arena_words` words.
  void start(std::uint32_t literals, std::uint32_t arena_words) {
    literals_ = literals;
    arena_words_ = arena_words;
    watch_pool_bound_ = arena_words + kWatchPoolMargin;
    words_used_ = 0;
    watches_used_ = 0;
    // Only the literals of this puzzle's cells are ever watched.
    std::fill_n(watches_.entries.begin(), literals, WatchList{});
  }

  std::uint32_t words_used() const { return words_used_; }

  ClauseView clause(ClauseRef clause) { return ClauseView(&arena_[clause.offset()]); }
  ReadClauseView clause(ClauseRef clause) const { return ReadClauseView(&arena_[clause.offset()]); }
  // Asks early for the clause's words, so that reading it later waits less.
  void prefetch(ClauseRef clause) const { __builtin_prefetch(&arena_[clause.offset()]); }

  // Adds a clause of at least two literals, watched by its first two.
  ClauseRef add(std::span<const Literal> literals, std::uint32_t flags) {
    const std::uint32_t offset = words_used_;
    assert(offset + kLiteralsWord + literals.size() <= arena_words_);
    const ClauseView clause(&arena_[offset]);
    clause.set_header(static_cast<std::uint32_t>(literals.size()), flags);
    std::transform(literals.begin(), literals.end(), clause.literals(),
                   [](Literal literal) { return literal.index(); });
    add_watch(literals[0], ClauseRef(offset));
    add_watch(literals[1], ClauseRef(offset));
    words_used_ += clause.words();
    return ClauseRef(offset);
  }

  // Visits every clause, in the order they lie in the arena (the oldest first).
  template <typename Visit>
  void each_clause(Visit visit) {
    for (std::uint32_t offset = 0; offset < words_used_;) {
      const ClauseView clause(&arena_[offset]);
      offset += clause.words();
      visit(clause);
    }
  }
  template <typename Visit>
  void each_clause(Visit visit) const {
    for (std::uint32_t offset = 0; offset < words_used_;) {
      const ReadClauseView clause(&arena_[offset]);
      offset += clause.words();
      visit(clause);
    }
  }

  // The clause after the one at `cursor` (from ClauseRef(0), the first), moving the cursor past
  // it; none after the last.
  ClauseRef next_clause(std::uint32_t& cursor) const {
    if (cursor >= words_used_) return ClauseRef();
    const ClauseRef clause(cursor);
    cursor += ReadClauseView(&arena_[cursor]).words();
    return clause;
  }

  // Keeps the clauses that `keep` says, in their order, each with its use mark cleared, and lists
  // the watches anew. With no clause a reason of anything, only at level 0.
  template <typename Keep>
  void keep_only(Keep keep) {
    std::uint32_t kept_end = 0;
    for (std::uint32_t offset = 0; offset < words_used_;) {
      const ClauseView clause(&arena_[offset]);
      const std::uint32_t words = clause.words();
      if (keep(clause)) {
        std::copy_n(&arena_[offset], words, &arena_[kept_end]);
        ClauseView(&arena_[kept_end]).clear_used();
        kept_end += words;
      }
      offset += words;
    }
    words_used_ = kept_end;
    relink_watches();
  }

  WatchList& watches(Literal literal) { return watches_[literal]; }
  // Entry `index` of `list`: read afresh each time, as adding a watch elsewhere may pack the pool.
  ClauseRef watch(const WatchList& list, std::uint32_t index) const {
    return ClauseRef(watch_pool_[list.start + index]);
  }
  void set_watch(const WatchList& list, std::uint32_t index, ClauseRef clause) {
    watch_pool_[list.start + index] = clause.offset();
  }
  // Moves entries [from, to) of `list` to `at` and on, within the list.
  void move_watches(const WatchList& list, std::uint32_t from, std::uint32_t to, std::uint32_t at) {
    std::copy(&watch_pool_[list.start + from], &watch_pool_[list.start + to],
              &watch_pool_[list.start + at]);
  }

  // Puts `clause` at the end of `literal`'s list of watches, its newest. A full list moves to the
  // pool's end with twice the room (the room at the end is taken in place); a full pool is packed
  // first.
  void add_watch(Literal literal, ClauseRef clause) {
    WatchList& list = watches_[literal];
    if (list.size == list.room) {
      if (list.start + list.room == watches_used_ && watches_used_ < watch_pool_bound_) {
        ++list.room;
        ++watches_used_;
      } else {
        std::uint32_t room = std::max<std::uint32_t>(4, 2 * list.room);
        if (watches_used_ + room > watch_pool_bound_) {
          pack_watches();
          room = std::min<std::uint32_t>(room, watch_pool_bound_ - watches_used_);
        }
        std::copy_n(&watch_pool_[list.start], list.size, &watch_pool_[watches_used_]);
        list.start = watches_used_;
        list.room = room;
        watches_used_ += room;
      }
    }
    watch_pool_[list.start + list.size++] = clause.offset();
  }

  // Moves every list down to the pool's start, in the order they lie, each with no spare room.
  void pack_watches();

 private:
  static constexpr std::size_t kWatchPoolSize = kMaxArenaWords + kWatchPoolMargin;

  void relink_watches();

  std::uint32_t literals_ = 0;
  std::uint32_t arena_words_ = 0;
  std::uint32_t watch_pool_bound_ = 0;  // of the pool of watches, the entries that may be used
  std::uint32_t words_used_ = 0;
  std::uint32_t watches_used_ = 0;  // of the pool of watches, up to the end of its last list
  TableOf<Literal, WatchList, kMaxLiterals> watches_;
  std::array<std::uint32_t, kWatchPoolSize> watch_pool_;
  std::array<std::uint32_t, kMaxArenaWords> arena_;
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_CLAUSE_STORE_H_
