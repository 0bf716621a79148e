// The words of the solver: those of its answers that its users share (the verdict, whether a
// search is under way, how far it has come and what it has done with its learned clauses), and
// those that keep apart what its tables hold (a cell, a literal, a clause's place in the arena, a
// cell's reason), so that one passed for another does not compile.
#ifndef KELVO_SOLVE_TYPES_H_
#define KELVO_SOLVE_TYPES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "puzzle/line_clues.h"
#include "puzzle/puzzle_format.h"

namespace kv::solve {

// The most cells a puzzle has and the literals over them ("filled" and "empty" for each); the
// most lines, rows first, then columns, is puzzle/line_clues.h's kMaxLines.
inline constexpr std::size_t kMaxCells = kMaxColumns * kMaxRows;
inline constexpr std::size_t kMaxLiterals = 2 * kMaxCells;

// The arena of learned clauses has room for this many words (32 MiB of clauses); a search uses at
// most its limits' arena_words of them (solver.h).
inline constexpr std::uint32_t kMaxArenaWords = std::uint32_t{8} << 20;

enum class Verdict : std::uint8_t {
  kNoSolution,
  kOneSolutionLineByLine,    // line logic alone settles every cell
  kOneSolutionNeedsGuesses,  // unique, but only a search shows it
  kMoreThanOneSolution,
};

// How far a search has come, for a progress line.
struct Progress {
  std::uint32_t cells_settled = 0;  // cells known at the current point of the search
  std::uint32_t cells_total = 0;
  std::uint64_t guesses = 0;
  std::uint64_t conflicts = 0;
};

// What a search has done with its learned clauses since start(): how often each of the arena's
// paths ran, so that the tests can tell that a search's limits are reached; and the learned
// clauses the arena holds now by the search's own count (blocking ones and demands not counted).
struct Statistics {
  std::uint32_t restarts = 0;           // back to level 0 by the restart sequence
  std::uint32_t reductions = 0;         // learned clauses reached the reduction limit
  std::uint32_t forced_reductions = 0;  // the arena passed its high-water mark first
  std::uint32_t arena_emptied = 0;      // even then above the mark: all but the kept ones dropped
  std::uint32_t glue_demoted = 0;       // glue clauses past their share moved to the ordinary tier
  std::uint32_t learned_clauses = 0;

  bool operator==(const Statistics&) const = default;
};

enum class SearchState : std::uint8_t { kSearching, kDone };

// A cell of the puzzle, row * columns + column; or none.
class Cell {
 public:
  constexpr Cell() = default;
  explicit constexpr Cell(std::uint32_t index) : index_(index) {}

  constexpr std::uint32_t index() const { return index_; }
  constexpr bool is_none() const { return index_ == kNoIndex; }
  bool operator==(const Cell&) const = default;

 private:
  static constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;
  std::uint32_t index_ = kNoIndex;
};

// What a cell holds: "filled" or "empty". Literal 2 * cell says filled, 2 * cell + 1 empty. As
// trivial as the word it holds, so that a table of them starts as zeros (Literal{} is cell 0
// filled) and building the solver writes no other value into them.
class Literal {
 public:
  Literal() = default;
  explicit constexpr Literal(std::uint32_t index) : index_(index) {}

  constexpr std::uint32_t index() const { return index_; }
  bool operator==(const Literal&) const = default;

 private:
  std::uint32_t index_;
};
static_assert(std::is_trivially_default_constructible_v<Literal>);

constexpr Literal literal_of(Cell cell, bool filled) { return Literal(2 * cell.index() + !filled); }
constexpr Cell cell_of(Literal literal) { return Cell(literal.index() >> 1); }
constexpr Literal negation_of(Literal literal) { return Literal(literal.index() ^ 1); }
constexpr bool says_filled(Literal literal) { return (literal.index() & 1) == 0; }

static_assert(cell_of(literal_of(Cell(7), false)) == Cell(7));
static_assert(negation_of(literal_of(Cell(7), true)) == literal_of(Cell(7), false));

// A table with an entry for each cell, or each literal, indexed by them alone.
template <typename Key, typename Value, std::size_t Size>
struct TableOf {
  std::array<Value, Size> entries;

  constexpr Value& operator[](Key key) { return entries[key.index()]; }
  constexpr const Value& operator[](Key key) const { return entries[key.index()]; }
};

// A learned clause's place in the solver's arena: the offset of its first word, or none.
class ClauseRef {
 public:
  constexpr ClauseRef() = default;
  explicit constexpr ClauseRef(std::uint32_t offset) : offset_(offset) {}

  constexpr std::uint32_t offset() const { return offset_; }
  constexpr bool is_none() const { return offset_ == kNoOffset; }
  bool operator==(const ClauseRef&) const = default;

 private:
  static constexpr std::uint32_t kNoOffset = 0xFFFFFFFF;
  std::uint32_t offset_ = kNoOffset;
};

// Why a cell took its value: a guess, a clause of the arena, or a line together with how far the
// trail reached when the line was solved (the cells of the line known by then explain it). One
// word: a line reason has its top bit set, clause offsets stay below it (kMaxArenaWords), and a
// guess is every bit set, which no line reason can be.
class Reason {
 public:
  static constexpr std::uint32_t kLineBits = 7;         // lines below 128
  static constexpr std::uint32_t kTrailLimitBits = 16;  // trail limits below 65,536

  constexpr Reason() = default;  // a guess
  static constexpr Reason guess() { return Reason(); }
  static constexpr Reason clause(ClauseRef clause) { return Reason(clause.offset()); }
  static constexpr Reason line(std::uint32_t line, std::uint32_t trail_limit) {
    return Reason(kLineBit | line << kTrailLimitBits | trail_limit);
  }

  constexpr bool is_guess() const { return word_ == kGuess; }
  constexpr bool is_line() const { return (word_ & kLineBit) != 0 && word_ != kGuess; }
  constexpr bool is_clause() const { return (word_ & kLineBit) == 0; }
  constexpr ClauseRef clause_ref() const { return ClauseRef(word_); }
  constexpr std::uint32_t line() const {
    return (word_ >> kTrailLimitBits) & ((std::uint32_t{1} << kLineBits) - 1);
  }
  constexpr std::uint32_t trail_limit() const {
    return word_ & ((std::uint32_t{1} << kTrailLimitBits) - 1);
  }

 private:
  static constexpr std::uint32_t kLineBit = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kGuess = 0xFFFFFFFF;
  explicit constexpr Reason(std::uint32_t word) : word_(word) {}
  std::uint32_t word_ = kGuess;
};

static_assert(Reason::line(83, 1760).is_line() && Reason::line(83, 1760).line() == 83);
static_assert(Reason::line(83, 1760).trail_limit() == 1760 && !Reason::line(83, 1760).is_clause());
static_assert(Reason::guess().is_guess() && !Reason::guess().is_line());
static_assert(Reason::clause(ClauseRef(12)).is_clause() &&
              !Reason::clause(ClauseRef(12)).is_guess());

}  // namespace kv::solve

#endif  // KELVO_SOLVE_TYPES_H_
