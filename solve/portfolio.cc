#include "solve/portfolio.h"

#include <algorithm>
#include <cassert>

namespace kv::solve {
namespace {

// Whether `a` and `b` differ in one of `cells`.
bool differ_in(const Grid& a, const Grid& b, const Grid& cells) {
  for (std::size_t r = 0; r < kMaxRows; ++r) {
    if (((a.rows[r] ^ b.rows[r]) & cells.rows[r]) != 0) return true;
  }
  return false;
}

}  // namespace

void Portfolio::add_search(Solver& solver, SideBySide& side_by_side) {
  assert(search_count_ < kMaxSearches);
  searches_[search_count_++].solver = &solver;
  side_by_side_ = &side_by_side;
}

void Portfolio::allow_searches(std::uint32_t count, MakeSolver make, SideBySide& side_by_side) {
  assert(count <= kMaxSearches);
  search_count_ = std::max(search_count_, count);
  make_solver_ = make;
  side_by_side_ = &side_by_side;
}

void Portfolio::start(const Puzzle& puzzle, const SearchLimits& limits) {
  puzzle_ = puzzle;
  limits_ = limits;
  for (Search& search : searches_) {
    search.started = false;
    search.own_count = 0;
  }
  started_count_ = 0;
  demanded_ = false;
  slice_ = 0;
  done_ = false;
  winner_ = 0;
  solution_count_ = 0;
  start_search(0);
}

bool Portfolio::start_search(std::uint32_t index) {
  Search& search = searches_[index];
  if (search.solver == nullptr) search.solver = make_solver_();
  if (search.solver == nullptr) {
    search_count_ = index;
    return false;
  }
  SearchLimits limits = limits_;
  limits.seed = index;
  search.solver->start(puzzle_, limits);
  search.started = true;
  search.done_in_slice = 0;
  ++started_count_;
  // Before any demand a search that starts late catches up on the slices it missed, so that it
  // meets the others where it would have had it started with them. A demand's answer is the same
  // whoever gives it (hint.h: the cells open are those where some solution differs from the
  // first), so a search that joins one starts at the slice under way, from the first solution.
  search.slices_run = demanded_ ? slice_ : 0;
  if (demanded_) search.solver->search_for_other(demanded_cells_, solutions_[0]);
  return true;
}

SearchState Portfolio::run(std::uint64_t work) {
  if (search_count_ == 1) {
    if (searches_[0].solver->run(work) == SearchState::kSearching) return SearchState::kSearching;
    take_answer(0);
    return SearchState::kDone;
  }
  if (done_) return SearchState::kDone;
  if (started_count_ < search_count_ && slice_ >= slices_alone_) {
    for (std::uint32_t index = started_count_; index < search_count_ && start_search(index);) {
      ++index;
    }
  }
  slice_ += started_count_ == 1 ? 1 : kSlicesPerMeeting;
  stop_at_.store(slice_, std::memory_order_relaxed);
  side_by_side_->run(started_count_, run_slices, this);
  // The earliest slice wins, and within it the lowest-numbered search: no thread's pace counts.
  std::uint32_t best = 0;
  for (std::uint32_t index = 0; index < started_count_; ++index) {
    const std::uint32_t slice = searches_[index].done_in_slice;
    if (slice != 0 && (best == 0 || slice < searches_[best - 1].done_in_slice)) best = index + 1;
  }
  if (best == 0) return SearchState::kSearching;
  take_answer(best - 1);
  return SearchState::kDone;
}

// One search's share of a meeting, on a thread of its own: a slice at a time (a search that started
// late runs those it missed) until it is done or reaches the slice where the meeting stops. Done,
// it brings that slice down to its own: a search done later cannot win, and every other search
// still runs up to that slice, so that one done as soon, and lower-numbered, is found too. Each
// search reads the slice as late as any other has lowered it, never below where the winner is
// decided; how far the others run past it changes nothing.
void Portfolio::run_slices(void* portfolio, std::uint32_t index) {
  Portfolio& self = *static_cast<Portfolio*>(portfolio);
  Search& search = self.searches_[index];
  while (search.done_in_slice == 0 &&
         search.slices_run < self.stop_at_.load(std::memory_order_relaxed)) {
    ++search.slices_run;
    if (search.solver->run(self.slice_work_) != SearchState::kDone) continue;
    search.done_in_slice = search.slices_run;
    std::uint32_t stop = self.stop_at_.load(std::memory_order_relaxed);
    while (search.slices_run < stop && !self.stop_at_.compare_exchange_weak(
                                           stop, search.slices_run, std::memory_order_relaxed)) {
    }
  }
}

void Portfolio::take_answer(std::uint32_t index) {
  const Solver& solver = *searches_[index].solver;
  winner_ = index;
  done_ = true;
  verdict_ = solver.verdict();
  const std::span<const Grid> found = solver.solutions();
  solution_count_ = static_cast<std::uint32_t>(found.size());
  for (std::uint32_t i = 0; i < solution_count_; ++i) solutions_[i] = found[i];
}

// Why an answer of "no solution differs from the first in these cells" is sound whichever search
// gives it. Every search is asked relative to the same first solution F (the winner's), and the
// cells of each demand are among those of the one before (solver.h), so every solution that
// differs from F in the cells asked now meets every demand that any search holds. Such a solution
// may be shut out of a search only by what that search keeps beyond the clues: its blocking clause,
// which shuts out exactly the grid it found first, and its learned clauses, which follow from the
// clues, the blocking clause and the demands (the checked build checks each), so none of them shuts
// out more than those grids. The grids that a search found on its own are asked first, here,
// before any search: when none of them differs from F in these cells, every solution that does
// is open to every search, and a search that says there is none has covered them all.
void Portfolio::search_for_other(const Grid& cells) {
  done_ = false;
  if (search_count_ == 1) {
    searches_[0].solver->search_for_other(cells);
    return;
  }
  if (!demanded_) {
    // Each search's own solutions, before the first demand puts F in the place of its first.
    for (std::uint32_t index = 0; index < started_count_; ++index) {
      Search& search = searches_[index];
      const std::span<const Grid> found = search.solver->solutions();
      search.own_count = static_cast<std::uint32_t>(found.size());
      for (std::uint32_t i = 0; i < search.own_count; ++i) search.own_solutions[i] = found[i];
    }
  }
  demanded_ = true;
  demanded_cells_ = cells;
  slice_ = 0;
  solution_count_ = 1;
  for (std::uint32_t index = 0; index < started_count_; ++index) {
    Search& search = searches_[index];
    search.solver->search_for_other(cells, solutions_[0]);
    search.slices_run = 0;
    search.done_in_slice = 0;
  }
  for (std::uint32_t index = 0; index < started_count_ && !done_; ++index) {
    const Search& search = searches_[index];
    for (std::uint32_t i = 0; i < search.own_count; ++i) {
      if (!differ_in(search.own_solutions[i], solutions_[0], cells)) continue;
      winner_ = index;
      done_ = true;
      verdict_ = Verdict::kMoreThanOneSolution;
      solutions_[1] = search.own_solutions[i];
      solution_count_ = 2;
      break;
    }
  }
}

}  // namespace kv::solve
