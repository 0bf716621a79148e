/*
 * Grades a puzzle by line logic and search, then tries small changes to its picture to make it
 * fair. start() resets the state, and each run() call spends its budget on the stage named by
 * stage_. after_search() ends the work, goes on to the open cells, or goes straight to the
 * changes. start_changes() leads into the trials and needs the `picture`, `shown` and `cells` of
 * findings_ filled in first.
 */
#include "hint/hint.h"

#include <algorithm>
#include <bit>

namespace kv::hint {

bool settle_from_empty(const LineClues& clues, KnownCells& board) {
  LineLogic logic;
  logic.start(clues, KnownCells{});
  const bool consistent = logic.settle();
  board = logic.board();
  return consistent;
}

bool look_ahead(const LineClues& clues, std::span<const std::uint16_t> order, KnownCells& board) {
  LineLogic logic;
  // A cell settled late in a pass can make an earlier one decidable, so passes repeat until one
  // settles nothing. Each repeat follows at least one newly settled cell, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (const std::uint16_t cell : order) {
      const std::size_t row = cell / clues.columns;
      const std::size_t column = cell % clues.columns;
      if (board.known(row, column)) continue;
      for (const bool tried : {true, false}) {
        logic.start(clues, board);
        logic.set(row, column, tried);
        // No contradiction proves nothing about the cell, so the trial's cells are dropped: the
        // next start() goes from `board`, which holds only settled ones.
        if (logic.settle()) continue;
        // The other way, then: line logic goes on from there.
        logic.start(clues, board);
        logic.set(row, column, !tried);
        if (!logic.settle()) return false;
        board = logic.board();
        changed = true;
        break;
      }
    }
  }
  return true;
}

bool is_fair(const LineClues& clues) {
  KnownCells board;
  return settle_from_empty(clues, board) &&
         known_cells(board, clues.rows) == unsigned{clues.columns} * clues.rows;
}

void HintSearch::start(const Puzzle& puzzle, const solve::SearchLimits& limits) {
  puzzle_ = puzzle;
  clues_ = line_clues_of(puzzle);
  findings_ = Findings{};
  findings_.cells = unsigned{puzzle.columns} * puzzle.rows;
  candidate_count_ = pair_cell_count_ = next_ = next_first_ = 0;
  changes_tried_ = 0;
  solver_.start(puzzle, limits);
  stage_ = Stage::kSearch;
}

// A call works on one stage only. One that finishes a stage leaves the next stage to the next
// call, and returns kDone only when no stage is left; calls after that change nothing.
solve::SearchState HintSearch::run(std::uint64_t work) {
  switch (stage_) {
    case Stage::kSearch:
      if (solver_.run(work) == solve::SearchState::kDone) after_search();
      break;
    case Stage::kOpenCells:
      if (solver_.run(work) != solve::SearchState::kDone) {
        if (cells_shared_ && witnesses_ != nullptr) {
          for (const solve::Grid& answer : solver_.meeting_answers()) {
            witnesses_->add_solution(answer);
          }
          solve::Grid fixed = solver_.fixed_cells();
          look_for_witnesses(fixed);
        }
      } else {
        if (cells_shared_) {
          same_cells_ = solver_.fixed_cells();
          after_open_cells();
        } else if (solver_.verdict() == solve::Verdict::kMoreThanOneSolution) {
          // Every cell where this solution differs from the first is open.
          const solve::Grid& other = solver_.solutions()[1];
          // This solution differs from the first in at least one cell of same_cells_, so each
          // round shrinks the set and the questions come to an end.
          solve::keep_where_same(same_cells_, other, findings_.picture);
          if (witnesses_ != nullptr) witnesses_->add_solution(other);
          look_for_witnesses(same_cells_);
          solver_.search_for_other(same_cells_);
        } else {
          after_open_cells();
        }
      }
      break;
    case Stage::kSingleChanges:
      run_single_changes(work);
      break;
    case Stage::kPairChanges:
      run_pair_changes(work);
      break;
    case Stage::kDone:
      break;
  }
  return stage_ == Stage::kDone ? solve::SearchState::kDone : solve::SearchState::kSearching;
}

HintProgress HintSearch::progress() const {
  HintProgress progress;
  progress.search = solver_.progress();
  progress.trying_changes = stage_ == Stage::kSingleChanges || stage_ == Stage::kPairChanges;
  progress.stage = stage_ == Stage::kSearch      ? HintStage::kSearch
                   : stage_ == Stage::kOpenCells ? HintStage::kOpenCells
                   : progress.trying_changes     ? HintStage::kChanges
                                                 : HintStage::kDone;
  progress.changes_tried = changes_tried_;
  // Pairs join the total only while they are being tried: 100 cells with 48 pair cells give 100 +
  // 48 * 47 / 2 = 1228.
  progress.changes_total = static_cast<std::uint32_t>(
      candidate_count_ +
      (stage_ == Stage::kPairChanges ? pair_cell_count_ * (pair_cell_count_ - 1) / 2 : 0));
  return progress;
}

void HintSearch::after_search() {
  const solve::Verdict verdict = solver_.verdict();
  if (verdict == solve::Verdict::kNoSolution) {
    findings_.grade = Grade::kNoSolution;
    stage_ = Stage::kDone;
    return;
  }
  findings_.picture = solver_.solutions()[0];
  KnownCells settled;
  // The result needs no check: a puzzle with a solution cannot drive line logic into a
  // contradiction.
  settle_from_empty(clues_, settled);
  findings_.line_by_line = known_cells(settled, puzzle_.rows);

  if (verdict == solve::Verdict::kMoreThanOneSolution) {
    // The cells where the two solutions agree may be the same in all; the search goes on for a
    // solution that differs from the first in one of them, until none does.
    const std::uint64_t mask = solve::row_mask(puzzle_.columns);
    // The set starts with every cell inside the width, then loses those where the two solutions
    // differ. Bits beyond the width must stay 0, as after_open_cells() counts the bits that are
    // left.
    same_cells_ = solve::Grid{};
    const solve::Grid& other = solver_.solutions()[1];
    for (std::size_t r = 0; r < puzzle_.rows; ++r) same_cells_.rows[r] = mask;
    solve::keep_where_same(same_cells_, other, findings_.picture);
    // With several searches each asks about its share of the cells (solve/portfolio.h), and every
    // answer they find side by side takes its cells out.
    cells_shared_ = solver_.search_count() > 1;
    // Both solutions go in before the first look, and the look comes before the question below, so
    // that cells taken out of same_cells_ here are not asked about.
    if (witnesses_ != nullptr) {
      witnesses_->start(puzzle_, findings_.picture);
      witnesses_->add_solution(findings_.picture);
      witnesses_->add_solution(other);
      look_for_witnesses(same_cells_);
    }
    if (cells_shared_) {
      solver_.share_out(same_cells_);
    } else {
      solver_.search_for_other(same_cells_);
    }
    stage_ = Stage::kOpenCells;
    return;
  }

  // This stays at line logic's own cells even when look-ahead settles more, so start_changes()
  // measures distance from where line logic stalls.
  findings_.shown = settled;
  if (findings_.line_by_line == findings_.cells) {
    findings_.grade = Grade::kLineByLine;
    stage_ = Stage::kDone;
    return;
  }
  std::array<std::uint16_t, kMaxColumns * kMaxRows> order{};
  for (std::size_t cell = 0; cell < findings_.cells; ++cell) {
    order[cell] = static_cast<std::uint16_t>(cell);
  }
  KnownCells looked = settled;
  look_ahead(clues_, std::span(order).first(findings_.cells), looked);
  findings_.with_look_ahead = known_cells(looked, puzzle_.rows);
  findings_.grade =
      findings_.with_look_ahead == findings_.cells ? Grade::kLookAhead : Grade::kGuessing;
  start_changes();
}

// After an answer, or between meetings of the searches, which tell their answers to the witnesses
// first: the witnesses take cells out of `fixed`, and the searches stop asking about them at their
// next meeting.
void HintSearch::look_for_witnesses(solve::Grid& fixed) {
  if (witnesses_ == nullptr) return;
  // A lone search needs only the smaller `fixed`, which its caller asks about next; several
  // searches must be handed each witness.
  if (!witnesses_->take_out(fixed) || !cells_shared_) return;
  for (const solve::Grid& witness : witnesses_->found()) solver_.take_out(witness);
}

void HintSearch::after_open_cells() {
  const std::uint64_t mask = solve::row_mask(puzzle_.columns);
  unsigned same = 0;
  for (std::size_t r = 0; r < puzzle_.rows; ++r) {
    // With 4 columns, a picture row 0b0110 and same cells 0b1100 give filled 0b0100 and empty
    // 0b1000, which leaves columns 0 and 1 open. The mask drops the bits beyond the width that ~
    // turns on.
    findings_.shown.filled[r] = findings_.picture.rows[r] & same_cells_.rows[r];
    findings_.shown.empty[r] = ~findings_.picture.rows[r] & same_cells_.rows[r] & mask;
    same += std::popcount(same_cells_.rows[r]);
  }
  findings_.open_cells = findings_.cells - same;
  findings_.grade = Grade::kOpenCells;
  start_changes();
}

void HintSearch::start_changes() {
  picture_clues_ = line_clues_of(findings_.picture, puzzle_.columns, puzzle_.rows);
  // How far each cell is from the nearest open cell, in steps to a side: a search outward from
  // all the open cells at once.
  const std::size_t columns = puzzle_.columns;
  const std::size_t cells = findings_.cells;
  constexpr std::uint16_t kFar = 0xFFFF;
  std::array<std::uint16_t, kMaxColumns * kMaxRows> distance{};
  std::array<std::uint16_t, kMaxColumns * kMaxRows> queue{};
  std::size_t queue_end = 0;
  for (std::size_t cell = 0; cell < cells; ++cell) {
    const bool open = !findings_.shown.known(cell / columns, cell % columns);
    distance[cell] = open ? 0 : kFar;
    if (open) queue[queue_end++] = static_cast<std::uint16_t>(cell);
  }
  // queue_end grows while this loop runs. A cell is queued only as an open cell or when its
  // distance stops being kFar, so once at most, and the queue cannot outgrow its array.
  for (std::size_t at = 0; at < queue_end; ++at) {
    const std::size_t cell = queue[at];
    const std::size_t row = cell / columns;
    const std::size_t column = cell % columns;
    const auto reach = [&](std::size_t next) {
      if (distance[next] != kFar) return;
      distance[next] = static_cast<std::uint16_t>(distance[cell] + 1);
      queue[queue_end++] = static_cast<std::uint16_t>(next);
    };
    if (row > 0) reach(cell - columns);
    if (row + 1 < puzzle_.rows) reach(cell + columns);
    if (column > 0) reach(cell - 1);
    if (column + 1 < columns) reach(cell + 1);
  }
  // Nearest first; among cells equally near, top to bottom, then left to right.
  std::array<std::uint32_t, kMaxColumns * kMaxRows> keys{};
  for (std::size_t cell = 0; cell < cells; ++cell) {
    // The distance sits above the cell number, so one plain sort orders by both: cell 90 at
    // distance 0 has key 90 and comes before cell 23 at distance 1, key 65559.
    keys[cell] = std::uint32_t{distance[cell]} << 16 | static_cast<std::uint32_t>(cell);
  }
  std::sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(cells));
  candidate_count_ = cells;
  // The keys are sorted by distance, so the cells at distance 0 or 1 come first in candidates_ and
  // a count is enough to mark them: pairs use the indexes below it.
  pair_cell_count_ = 0;
  for (std::size_t i = 0; i < cells; ++i) {
    const std::size_t cell = keys[i] & 0xFFFF;
    const std::size_t row = cell / columns;
    const std::size_t column = cell % columns;
    candidates_[i] = CellChange{static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column),
                                !findings_.picture.filled(row, column)};
    // Pairs are tried among the open cells and those beside them, nearest first.
    if (distance[cell] <= 1 && pair_cell_count_ < kMaxPairCells) ++pair_cell_count_;
  }
  next_ = 0;
  stage_ = Stage::kSingleChanges;
}

bool HintSearch::try_change(std::span<const CellChange> changes) {
  ++changes_tried_;
  LineClues changed = picture_clues_;
  solve::Grid picture = findings_.picture;
  for (const CellChange& change : changes) picture.set(change.row, change.column, change.fills);
  // Runs are read only after every change is in the picture, since two changed cells may share a
  // row or column and its clues must reflect both. Lines without a changed cell keep the clues
  // copied from picture_clues_.
  for (const CellChange& change : changes) {
    changed.set_row_runs(change.row, picture.rows[change.row]);
    changed.set_column_runs(change.column, picture.column(change.column, puzzle_.rows));
  }
  return is_fair(changed);
}

void HintSearch::run_single_changes(std::uint64_t work) {
  // One trial is charged as 256 units, but at least one is allowed so that a small budget still
  // moves on: 1024 units allow 4 trials, 100 allow 1.
  const std::uint64_t until = changes_tried_ + std::max<std::uint64_t>(work / 256, 1);
  while (next_ < candidate_count_ && changes_tried_ < until) {
    const CellChange change = candidates_[next_++];
    if (try_change(std::span(&change, 1))) {
      findings_.changes[findings_.change_count++] = change;
      if (findings_.change_count == kMaxChanges) break;
    }
  }
  // If neither holds, the budget ran out, and the next call resumes at next_.
  if (findings_.change_count == kMaxChanges || next_ == candidate_count_) {
    if (findings_.change_count > 0) {
      stage_ = Stage::kDone;
      return;
    }
    findings_.pairs_tried = true;
    next_first_ = 0;
    next_ = 1;
    stage_ = Stage::kPairChanges;
  }
}

void HintSearch::run_pair_changes(std::uint64_t work) {
  const std::uint64_t until = changes_tried_ + std::max<std::uint64_t>(work / 256, 1);
  // Pairs in the order of their farther cell, then of their nearer one.
  while (next_ < pair_cell_count_ && changes_tried_ < until && findings_.pair_count < kMaxChanges) {
    const std::array<CellChange, 2> pair = {candidates_[next_first_], candidates_[next_]};
    if (try_change(pair)) findings_.pairs[findings_.pair_count++] = pair;
    // The order is (0,1), (0,2), (1,2), (0,3) and so on. next_first_ stays below next_, so no cell
    // is paired with itself and no pair comes up twice.
    if (++next_first_ == next_) {
      next_first_ = 0;
      ++next_;
    }
  }
  if (next_ >= pair_cell_count_ || findings_.pair_count == kMaxChanges) stage_ = Stage::kDone;
}

}  // namespace kv::hint
