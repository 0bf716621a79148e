// Several searches of one puzzle side by side, one a core, that answer as one solver does: the
// same calls as the Solver's (start, run, verdict, solutions, search_for_other, progress), for
// kv_solve and kv_hint.
//
// Answers never depend on timing. The searches run in slices of kSliceWork units of work each
// (Solver::run() is deterministic in its work); of the searches done after the fewest slices, the
// lowest-numbered wins. Search 0 is the one search of a single core, seed 0; the others are seeded
// by their number (SearchLimits::seed). So with as many searches every run gives the same verdict,
// the same solutions and the same answers, and the verdict is the same for any number of
// searches; which two solutions of a puzzle with more than one are found, and so the first of
// them, may differ with the number.
//
// They meet after every kSlicesPerMeeting slices (some 10 ms), and sooner once one is done: a
// search that is done lowers the slice at which the others stop to its own, so that no search stops
// before the one where the winner is decided, and the others run no further than they must. Where
// they meet changes no answer, only how long the wait for the slowest is.
//
// Search 0 runs alone for its first slice, so that a puzzle settled in it costs nothing more (no
// other search could have been done sooner, and the tie goes to search 0); the others then start
// and catch up on that slice, so that the winner is the one it would have been with all of them
// started at once.
#ifndef KELVO_SOLVE_PORTFOLIO_H_
#define KELVO_SOLVE_PORTFOLIO_H_

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "puzzle/puzzle_format.h"
#include "solve/grid.h"
#include "solve/solver.h"
#include "solve/types.h"

namespace kv::solve {

// The most searches a portfolio runs, each in a solver of its own (solver.h: some 64 MiB of fixed
// tables, most of their pages never written on a puzzle of ordinary size).
inline constexpr std::size_t kMaxSearches = 8;
// A slice of work (a unit is about one line solved), some 0.3 ms of search on a random 40 x 44
// puzzle; the programs hand the search this much at a time (main_support/search_pace.h).
inline constexpr std::uint64_t kSliceWork = 4096;
inline constexpr std::uint32_t kSlicesAlone = 1;
inline constexpr std::uint32_t kSlicesPerMeeting = 32;
// kv_hint's open cells are dealt round among the searches (Portfolio::share_out()) once a
// meeting's answers take out fewer than this many cells: never, as dealing them was slower where
// the answers take out few cells (solve/NOTES.md, searches side by side).
inline constexpr unsigned kDealtBelow = 0;

// How a portfolio runs its searches' slices: run(count, job, context) calls job(context, i) once
// for every i below count, all of them side by side or one after another, and returns when all are
// done. A job touches nothing but its own search and the slice where the searches stop (an
// atomic), so how they run changes no answer.
class SideBySide {
 public:
  using Job = void (*)(void* context, std::uint32_t search);
  virtual void run(std::uint32_t count, Job job, void* context) = 0;

 protected:
  ~SideBySide() = default;
};

// The searches one after another on the calling thread: the tests' way, and the answers are the
// same as side by side.
class InTurn final : public SideBySide {
 public:
  void run(std::uint32_t count, Job job, void* context) override {
    for (std::uint32_t search = 0; search < count; ++search) job(context, search);
  }
};

class Portfolio {
 public:
  // One search, `first`'s: exactly the solver's own answers, run by run.
  explicit Portfolio(Solver& first) { searches_[0].solver = &first; }

  // Adds a search in `solver` (one not used otherwise), and has `side_by_side` run the searches
  // from then on. Before start(); at most kMaxSearches in all.
  void add_search(Solver& solver, SideBySide& side_by_side);
  // Allows `count` searches in all (at most kMaxSearches), run by `side_by_side`: the solvers of
  // those beyond the ones added are made by `make` the first time they start, which is never on
  // a puzzle that search 0 settles in its first slice. When `make` gives none, the searches that
  // have a solver are all there are.
  using MakeSolver = Solver* (*)();
  void allow_searches(std::uint32_t count, MakeSolver make, SideBySide& side_by_side);
  std::uint32_t search_count() const { return search_count_; }
  // For the tests: slices of `work` units, the others starting after search 0 has run `alone` of
  // them (in place of kSliceWork and kSlicesAlone), so that small puzzles race too.
  void set_slices(std::uint64_t work, std::uint32_t alone) {
    slice_work_ = work;
    slices_alone_ = alone;
  }
  // For the tests: the cells dealt round once a meeting's answers take out fewer than `cells`, in
  // place of kDealtBelow.
  void set_dealt_below(unsigned cells) { dealt_below_ = cells; }

  // As the Solver's (solver.h), for every search: search i seeded i.
  void start(const Puzzle& puzzle, const SearchLimits& limits = SearchLimits{});
  // With one search, the solver's run(work). With more, up to the next meeting, in slices of
  // kSliceWork whatever `work` says, so that the slices, and so the answers, never depend on the
  // caller.
  SearchState run(std::uint64_t work);
  Verdict verdict() const { return verdict_; }
  std::span<const Grid> solutions() const { return std::span(solutions_).first(solution_count_); }
  // Search 0's progress: the others add nothing that a person watching would read otherwise.
  Progress progress() const { return searches_[0].solver->progress(); }

  // As the Solver's: for a solution that differs from the first one in one of `cells`, the first
  // being the winner's first (solutions()[0]) for every search.
  void search_for_other(const Grid& cells);

  // kv_hint's open cells: after the verdict (kMoreThanOneSolution), finds which of `cells` every
  // solution has as the first one (solutions()[0]) has them, each search asking about its share
  // of them (all of them, unless they are dealt round: kDealtBelow), side by side. run() goes on
  // with it, in slices, and says kDone when it is known; fixed_cells() is then those cells. With
  // one search, use search_for_other() instead.
  void share_out(const Grid& cells);
  const Grid& fixed_cells() const { return still_fixed_; }
  // While the cells are shared out: the answers of the last meeting, and `other`, a solution found
  // otherwise (checked against the clues), taking out of every share the cells where it differs
  // from the first one, as an answer's do, from the next meeting on.
  std::span<const Grid> meeting_answers() const {
    return std::span(meeting_answers_).first(meeting_answer_count_);
  }
  void take_out(const Grid& other);

  // The search whose answer the last run() that said kDone gave; for the tests.
  std::uint32_t winner() const { return winner_; }

 private:
  struct Search {
    Solver* solver = nullptr;
    bool started = false;
    std::uint32_t slices_run = 0;     // in the current stage: the first search, or a demand
    std::uint32_t done_in_slice = 0;  // 0 while it searches
    // The solutions it found on its own before its first demand, which its blocking clause shuts
    // out of its later searches: search_for_other() asks them before it asks the search.
    std::array<Grid, 2> own_solutions{};
    std::uint32_t own_count = 0;
    // While the cells are shared out: the ones it asks about (among still_fixed_, none proved
    // fixed), and whether it still asks.
    Grid share;
    bool asking = false;
  };

  static void run_slices(void* portfolio, std::uint32_t search);
  bool start_search(std::uint32_t index);
  void take_answer(std::uint32_t index);
  void keep_own_solutions();
  SearchState run_shares();
  void ask_share(std::uint32_t index);
  void deal_shares();

  std::array<Search, kMaxSearches> searches_{};
  std::uint32_t search_count_ = 1;
  std::uint32_t started_count_ = 0;
  SideBySide* side_by_side_ = nullptr;
  MakeSolver make_solver_ = nullptr;
  std::uint64_t slice_work_ = kSliceWork;
  std::uint32_t slices_alone_ = kSlicesAlone;
  unsigned dealt_below_ = kDealtBelow;
  Puzzle puzzle_;
  SearchLimits limits_;
  bool demanded_ = false;  // search_for_other() was called since start()
  Grid demanded_cells_;
  std::uint32_t slice_ = 0;  // of the current stage, the last one of the last meeting
  // Where the searches of a meeting stop: the meeting's last slice, or the earliest one at which
  // a search was done.
  std::atomic<std::uint32_t> stop_at_{0};
  bool done_ = false;
  std::uint32_t winner_ = 0;
  Verdict verdict_ = Verdict::kNoSolution;
  std::array<Grid, 2> solutions_{};
  std::uint32_t solution_count_ = 0;
  // While the cells are shared out (share_out()): the cells not yet shown open, and the slices
  // of the next meeting.
  bool sharing_ = false;
  bool dealt_ = false;  // the shares dealt round, or all of the cells still
  Grid still_fixed_;    // not shown open
  Grid proved_fixed_;   // and of those, the ones a search proved fixed
  std::uint32_t slices_to_meeting_ = 1;
  std::array<Grid, kMaxSearches> meeting_answers_{};
  std::uint32_t meeting_answer_count_ = 0;
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_PORTFOLIO_H_
