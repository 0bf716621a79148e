/*
 * Looks for further solutions near known ones and uses them to clear cells from a grid of cells
 * thought fixed. After start(), solutions come in through add_solution(); take_out() calls round()
 * for the newest, which lists the tries, has run_tries() work through them on one or more lanes,
 * and then takes up the results on its own. start() does not make `first` a starting point, so
 * take_out() tries nothing until a solution is added.
 */
#include "hint/witness.h"

#include <algorithm>
#include <bit>

namespace kv::hint {

void WitnessSearch::allow_solvers(std::uint32_t count, solve::Portfolio::MakeSolver make,
                                  solve::SideBySide& side_by_side) {
  // At least one, and no more than solvers_ has room for. `side_by_side` is kept by address, so it
  // must outlive the rounds.
  solver_count_ = std::clamp<std::uint32_t>(count, 1, solve::kMaxSearches);
  make_solver_ = make;
  side_by_side_ = &side_by_side;
}

void WitnessSearch::start(const Puzzle& puzzle, const solve::Grid& first) {
  puzzle_ = puzzle;
  first_ = first;
  start_count_ = next_start_ = found_from_ = 0;
  tries_ = 0;
}

void WitnessSearch::add_solution(const solve::Grid& solution) {
  if (start_count_ < kMaxWitnessStarts) starts_[start_count_++] = solution;
}

bool WitnessSearch::take_out(solve::Grid& fixed) {
  // Set before the early return, so that found() is empty when nothing was tried.
  found_from_ = start_count_;
  unsigned left = 0;
  for (std::size_t r = 0; r < puzzle_.rows; ++r) left += std::popcount(fixed.rows[r]);
  if (left == 0 || left > settings_.below || start_count_ == next_start_) return false;
  // Read before the rounds append witnesses: with 5 known and `others` at 2, the tries start from
  // entries 4, 3 and 2, whatever is added meanwhile.
  const std::size_t known = start_count_;
  bool taken = false;
  for (std::size_t k = 0; k <= settings_.others && k < known; ++k) {
    taken |= round(fixed, starts_[known - 1 - k]);
  }
  // This call's own witnesses count as seen, so only a solution added later sets off new rounds.
  next_start_ = start_count_;
  return taken;
}

// Every cell of `fixed` tried from `from` (the first kMaxWitnessTries in rows' order), the tries
// dealt round the solvers in turn and their witnesses taken in the cells' order.
bool WitnessSearch::round(solve::Grid& fixed, const solve::Grid& from) {
  from_ = from;
  try_count_ = 0;
  for (std::size_t r = 0; r < puzzle_.rows; ++r) {
    for (std::uint64_t cells = fixed.rows[r]; cells != 0 && try_count_ < kMaxWitnessTries;
         cells &= cells - 1) {
      tries_of_round_[try_count_++] = Try{static_cast<std::uint8_t>(r),
                                          static_cast<std::uint8_t>(std::countr_zero(cells)),
                                          false,
                                          {}};
    }
  }
  tries_ += try_count_;
  if (try_count_ == 0) return false;
  std::uint32_t lanes = 0;
  while (lanes < solver_count_ && lanes < try_count_) {
    if (solvers_[lanes] == nullptr &&
        (make_solver_ == nullptr || (solvers_[lanes] = make_solver_()) == nullptr)) {
      break;
    }
    ++lanes;
  }
  // With no memory for a solver, no tries: the questions alone find the open cells.
  if (lanes == 0) return false;
  lanes_ = lanes;
  // One lane runs right here, so side_by_side_ may still be null.
  if (lanes == 1) {
    run_tries(this, 0);
  } else {
    side_by_side_->run(lanes, run_tries, this);
  }
  bool taken = false;
  for (std::size_t i = 0; i < try_count_; ++i) {
    const Try& cell = tries_of_round_[i];
    // An earlier witness of this round may have taken the cell out already; this one is then
    // dropped.
    if (!cell.found || !fixed.filled(cell.row, cell.column)) continue;
    solve::keep_where_same(fixed, cell.witness, first_);
    add_solution(cell.witness);
    taken = true;
  }
  return taken;
}

void WitnessSearch::run_tries(void* self, std::uint32_t lane) {
  WitnessSearch& search = *static_cast<WitnessSearch*>(self);
  // With 3 lanes and 8 tries, lane 1 runs tries 1, 4 and 7: no two lanes write the same Try or use
  // the same solver.
  for (std::size_t i = lane; i < search.try_count_; i += search.lanes_) {
    Try& cell = search.tries_of_round_[i];
    cell.found = search.try_cell(*search.solvers_[lane], cell);
  }
}

bool WitnessSearch::try_cell(solve::Solver& solver, Try& cell) const {
  const std::size_t band = settings_.band;
  const std::size_t row = cell.row;
  const std::size_t column = cell.column;
  std::uint64_t free_columns = 0;
  // With a band of 3, column 5 frees columns 2 to 8 and column 1 frees 0 to 4; the comparison
  // keeps the unsigned difference from wrapping.
  for (std::size_t c = column > band ? column - band : 0; c < puzzle_.columns && c <= column + band;
       ++c) {
    free_columns |= std::uint64_t{1} << c;
  }
  const std::uint64_t all = solve::row_mask(puzzle_.columns);
  solve::Grid held;
  for (std::size_t r = 0; r < puzzle_.rows; ++r) {
    const bool free_row = r + band >= row && r <= row + band;
    held.rows[r] = free_row ? 0 : all & ~free_columns;
  }
  solve::Grid turned;
  turned.set(row, column, true);
  solver.start(puzzle_);
  solver.fix_cells(held, from_);
  solver.search_for_other(turned, from_);
  if (solver.run(settings_.budget) != solve::SearchState::kDone ||
      solver.verdict() != solve::Verdict::kMoreThanOneSolution) {
    return false;
  }
  cell.witness = solver.solutions()[1];
  // Checked before round() may clear cells by it: the witness must meet the clues and really have
  // the cell turned.
  return solve::grid_satisfies(puzzle_, cell.witness) &&
         cell.witness.filled(row, column) != from_.filled(row, column);
}

}  // namespace kv::hint
