#include "solve/portfolio.h"

#include <algorithm>
#include <bit>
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

bool none_of(const Grid& cells) {
  return std::all_of(cells.rows.begin(), cells.rows.end(),
                     [](std::uint64_t row) { return row == 0; });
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
  sharing_ = false;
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
  if (sharing_) return run_shares();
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
  if (self.sharing_ && !search.asking) return;
  while (search.done_in_slice == 0 &&
         search.slices_run < self.stop_at_.load(std::memory_order_relaxed)) {
    ++search.slices_run;
    if (search.solver->run(self.slice_work_) != SearchState::kDone) continue;
    search.done_in_slice = search.slices_run;
    // With the cells shared out every search runs to the meeting (run_shares()).
    if (self.sharing_) break;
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
  keep_own_solutions();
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

// Each search's own solutions, before the first demand puts F in the place of its first.
void Portfolio::keep_own_solutions() {
  if (demanded_) return;
  for (std::uint32_t index = 0; index < started_count_; ++index) {
    Search& search = searches_[index];
    const std::span<const Grid> found = search.solver->solutions();
    search.own_count = static_cast<std::uint32_t>(found.size());
    for (std::uint32_t i = 0; i < search.own_count; ++i) search.own_solutions[i] = found[i];
  }
}

// The cells shared out, and why the cells left are exactly those that every solution has as F
// (the winner's first solution) has them, whichever search says what.
//
// Each search asks only about its share: a solution that differs from F in one of the share's
// cells not yet shown open nor proved fixed. An answer is a solution, so every cell where it
// differs from F is open, and comes out of every share; a search that says none proves its share's
// cells fixed, and they come out of every other share too. So a search's shares only ever shrink,
// and each demand it is given asks about a subset of the cells of its demand before, as
// Solver::search_for_other() needs: its demands stay for good, and a solution that differs from F
// in its share now meets every one of them. As in search_for_other() below, the only such
// solutions a search may have shut out beyond the clues are the grids it found on its own before
// its first demand (its blocking clause); those are taken out first, here, for every search's
// share at once. So a none proves what it says, whichever search says it, and a search whose share
// is empty has nothing left to prove: the stage ends when every share is, and the cells never shown
// open are then fixed, every cell taken out open.
//
// The shares start as all the cells, every search asking the same, and every answer of a meeting
// takes its cells out (where each answer takes out many cells, that takes fewer questions than the
// first answer alone). They may be dealt round once a meeting's answers take out fewer than
// kDealtBelow cells, each search then asking only about its own; measured, that was slower where
// each answer takes out a few cells, as a search that asks about fewer cells takes longer to find
// one of them open than the first of several that ask about all (solve/NOTES.md).
//
// No answer depends on timing: every search asking runs its slices up to the meeting (none stops
// the others sooner), and the answers of a meeting are taken in the searches' order. The meetings
// are a slice apart after one with an answer, then twice as far apart each time, up to
// kSlicesPerMeeting: a search that is done waits for the meeting, and so waits for at most as long
// again as it took.
void Portfolio::share_out(const Grid& cells) {
  done_ = false;
  // Every search takes part, also those that search 0's first slice left unstarted.
  for (std::uint32_t index = started_count_; index < search_count_ && start_search(index);) {
    ++index;
  }
  keep_own_solutions();
  demanded_ = true;
  sharing_ = true;
  dealt_ = false;
  meeting_answer_count_ = 0;
  still_fixed_ = cells;
  proved_fixed_ = Grid{};
  for (std::uint32_t index = 0; index < started_count_; ++index) {
    const Search& search = searches_[index];
    for (std::uint32_t i = 0; i < search.own_count; ++i) {
      keep_where_same(still_fixed_, search.own_solutions[i], solutions_[0]);
    }
  }
  slice_ = 0;
  slices_to_meeting_ = 1;
  for (std::uint32_t index = 0; index < started_count_; ++index) {
    Search& search = searches_[index];
    search.share = still_fixed_;
    search.asking = !none_of(search.share);
    ask_share(index);
  }
}

// Gives search `index` a demand over its share (asking), from the meeting's slice on.
void Portfolio::ask_share(std::uint32_t index) {
  Search& search = searches_[index];
  search.done_in_slice = 0;
  search.slices_run = slice_;
  if (search.asking) search.solver->search_for_other(search.share, solutions_[0]);
}

// Each share's cells not yet proved fixed dealt round in turn to the searches, row by row: each
// search's new share is among its cells before, as every share is all the cells left so far.
void Portfolio::deal_shares() {
  dealt_ = true;
  std::array<Grid, kMaxSearches> dealt{};
  std::uint32_t next = 0;
  for (std::size_t r = 0; r < kMaxRows; ++r) {
    for (std::uint64_t left = still_fixed_.rows[r] & ~proved_fixed_.rows[r]; left != 0;
         left &= left - 1) {
      dealt[next++ % started_count_].rows[r] |= left & (~left + 1);
    }
  }
  for (std::uint32_t index = 0; index < started_count_; ++index) {
    for (std::size_t r = 0; r < kMaxRows; ++r)
      searches_[index].share.rows[r] &= dealt[index].rows[r];
  }
}

// A solution is a solution whoever finds it: the cells where it differs from F are open, as those
// of an answer are, and the searches whose shares shrink ask again at the next meeting.
void Portfolio::take_out(const Grid& other) {
  if (!sharing_ || !grid_satisfies(puzzle_, other)) return;
  keep_where_same(still_fixed_, other, solutions_[0]);
}

SearchState Portfolio::run_shares() {
  slice_ += slices_to_meeting_;
  stop_at_.store(slice_, std::memory_order_relaxed);
  side_by_side_->run(started_count_, run_slices, this);
  bool answered = false;
  const Grid before = still_fixed_;
  meeting_answer_count_ = 0;
  for (std::uint32_t index = 0; index < started_count_; ++index) {
    Search& search = searches_[index];
    if (!search.asking || search.done_in_slice == 0) continue;
    answered = true;
    if (search.solver->verdict() == Verdict::kMoreThanOneSolution) {
      keep_where_same(still_fixed_, search.solver->solutions()[1], solutions_[0]);
      meeting_answers_[meeting_answer_count_++] = search.solver->solutions()[1];
    } else {
      for (std::size_t r = 0; r < kMaxRows; ++r) proved_fixed_.rows[r] |= search.share.rows[r];
      search.asking = false;
    }
  }
  if (answered && !dealt_) {
    unsigned taken = 0;
    for (std::size_t r = 0; r < kMaxRows; ++r) {
      taken += static_cast<unsigned>(std::popcount(before.rows[r] & ~still_fixed_.rows[r]));
    }
    if (taken < dealt_below_) deal_shares();
  }
  // Every search whose share shrank asks again, about what is left of it.
  bool asking = false;
  for (std::uint32_t index = 0; index < started_count_; ++index) {
    Search& search = searches_[index];
    if (!search.asking) continue;
    Grid left;
    for (std::size_t r = 0; r < kMaxRows; ++r) {
      left.rows[r] = search.share.rows[r] & still_fixed_.rows[r] & ~proved_fixed_.rows[r];
    }
    if (left != search.share || search.done_in_slice != 0) {
      search.share = left;
      search.asking = !none_of(left);
      ask_share(index);
    }
    asking |= search.asking;
  }
  slices_to_meeting_ = answered ? 1 : std::min(2 * slices_to_meeting_, kSlicesPerMeeting);
  if (asking) return SearchState::kSearching;
  sharing_ = false;
  done_ = true;
  return SearchState::kDone;
}

}  // namespace kv::solve
