// kv_hint's work: where line logic stalls, which cells the clues leave open, how hard the puzzle
// is, and which changes of one cell (or, failing that, two) of its picture make it fair: one
// solution that line logic alone finds.
//
// Like the solver it goes on at the caller's pace (run() with a budget of work), so that the
// program can answer a keyboard break and show progress between runs.
#ifndef KELVO_HINT_HINT_H_
#define KELVO_HINT_HINT_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "hint/line_logic.h"
#include "hint/witness.h"
#include "puzzle/puzzle_format.h"
#include "solve/grid.h"
#include "solve/portfolio.h"
#include "solve/solver.h"

namespace kv::hint {

enum class Grade : std::uint8_t {
  kLineByLine,  // one solution, and line logic finds it
  kLookAhead,   // one solution, and line logic with look-ahead finds it
  kGuessing,    // one solution that only a search finds
  kOpenCells,   // more than one solution
  kNoSolution,
};

// One cell of the picture turned round: filled when it was empty, emptied when it was filled.
// `row` and `column` count from 0.
struct CellChange {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  bool fills = false;
  friend bool operator==(const CellChange&, const CellChange&) = default;
};

// At most this many changes of each kind are found.
inline constexpr std::size_t kMaxChanges = 5;
// When no change of one cell makes the puzzle fair, pairs are tried among this many cells nearest
// to the open ones: the open cells themselves and those that share a side with one.
inline constexpr std::size_t kMaxPairCells = 48;

struct Findings {
  Grade grade = Grade::kNoSolution;
  // What the listing shows: line logic's cells (one solution), the cells that are the same in
  // every solution (more than one), nothing (no solution).
  KnownCells shown;
  unsigned cells = 0;            // W x H
  unsigned line_by_line = 0;     // the cells that line logic settles from the empty grid
  unsigned with_look_ahead = 0;  // and with look-ahead (one solution only)
  unsigned open_cells = 0;       // the cells that the clues leave open (more than one solution)
  solve::Grid picture;           // the solution, or the first one found
  std::array<CellChange, kMaxChanges> changes{};
  std::size_t change_count = 0;
  bool pairs_tried = false;  // no change of one cell made it fair
  std::array<std::array<CellChange, 2>, kMaxChanges> pairs{};
  std::size_t pair_count = 0;
};

// What the work is on: the search for a solution, then for the open cells, then the changes.
enum class HintStage : std::uint8_t { kSearch, kOpenCells, kChanges, kDone };

// How far the work has come, for a progress line: the search's own progress while it searches,
// then the changes tried.
struct HintProgress {
  HintStage stage = HintStage::kDone;
  bool trying_changes = false;
  solve::Progress search;
  std::uint32_t changes_tried = 0;
  std::uint32_t changes_total = 0;
};

// The line logic of `clues` from the empty board, settled; false when some line has no placement.
bool settle_from_empty(const LineClues& clues, KnownCells& board);

// Line logic with look-ahead from `board` (settled by line logic): each open cell set one way,
// then line logic run; a contradiction settles the cell the other way, and line logic runs on.
// Repeats over every open cell until nothing changes. `order` gives the cells (row * columns +
// column) in the order they are tried; the result does not depend on it. False when both ways of
// a cell lead to a contradiction (the puzzle has no solution).
bool look_ahead(const LineClues& clues, std::span<const std::uint16_t> order, KnownCells& board);

// Whether a picture is fair: its clues `clues` let line logic settle every cell.
bool is_fair(const LineClues& clues);

class HintSearch {
 public:
  // The solver does the search: one search, or several side by side that answer as one
  // (solve/portfolio.h); the program keeps them in static storage.
  explicit HintSearch(solve::Portfolio& solver) : solver_(solver) {}
  // Witnesses of open cells are looked for beside the questions (witness.h), in `witnesses`' own
  // solver, or not at all when it is null; the open cells are the same with or without them.
  void use_witnesses(WitnessSearch* witnesses) { witnesses_ = witnesses; }

  // Starts over on `puzzle`, its searches within `limits` (solve/solver.h).
  void start(const Puzzle& puzzle, const solve::SearchLimits& limits = solve::SearchLimits{});
  // Works on for about `work` units (a unit is about one line solved); kDone once the findings
  // are complete.
  solve::SearchState run(std::uint64_t work);
  const Findings& findings() const { return findings_; }
  HintProgress progress() const;

 private:
  enum class Stage : std::uint8_t { kSearch, kOpenCells, kSingleChanges, kPairChanges, kDone };

  void after_search();
  void after_open_cells();
  void look_for_witnesses(solve::Grid& fixed);
  void start_changes();
  bool try_change(std::span<const CellChange> cells);
  void run_single_changes(std::uint64_t work);
  void run_pair_changes(std::uint64_t work);

  solve::Portfolio& solver_;
  WitnessSearch* witnesses_ = nullptr;
  Puzzle puzzle_;
  LineClues clues_;
  Findings findings_;
  Stage stage_ = Stage::kDone;
  solve::Grid same_cells_;     // cells where every solution found so far agrees with the first
  bool cells_shared_ = false;  // the open cells asked of several searches, each about its share

  // The picture's clues, and its cells in the order the changes are tried: nearest to the open
  // cells first.
  LineClues picture_clues_;
  std::array<CellChange, kMaxColumns * kMaxRows> candidates_{};
  std::size_t candidate_count_ = 0;
  std::size_t pair_cell_count_ = 0;
  std::size_t next_ = 0;        // the next single change, or the second cell of the next pair
  std::size_t next_first_ = 0;  // the first cell of the next pair
  std::uint32_t changes_tried_ = 0;
};

}  // namespace kv::hint

#endif  // KELVO_HINT_HINT_H_
