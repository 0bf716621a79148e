// How many searches kv_solve and kv_hint run side by side, the solvers for the extra ones, and
// the helper threads that run them (solve/portfolio.h over platform/threads.h).
#ifndef KELVO_MAIN_SUPPORT_SEARCHES_H_
#define KELVO_MAIN_SUPPORT_SEARCHES_H_

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>

#include "platform/threads.h"
#include "solve/portfolio.h"
#include "solve/solver.h"

namespace kv::solve {

static_assert(kMaxSearches <= platform::kMaxLanes);

// The environment variable that sets the number of searches, 1 to kMaxSearches, whatever the
// cores: the answers depend on that number alone (portfolio.h), so a test or a person who wants
// the same solutions on every machine sets it. Any other value is taken as unset.
inline constexpr const char* kSearchesVariable = "KV_SEARCHES";

inline std::uint32_t searches_wanted() {
  const std::optional<std::uint32_t> set = platform::environment_number(kSearchesVariable);
  if (set && *set >= 1 && *set <= kMaxSearches) return *set;
  return std::min<std::uint32_t>(platform::usable_cores(), kMaxSearches);
}

// The portfolio's slices run on the host's helper threads, one search a lane.
class OnHelperThreads final : public SideBySide {
 public:
  void run(std::uint32_t count, Job job, void* context) override {
    platform::run_side_by_side(count, job, context);
  }
};

// A solver for one of the other searches, made once in zeroed memory, as a solver in static
// storage is, and kept to the end of the program: its tables' pages are written only as its search
// uses them (solver.h). None when there is no memory for it.
inline Solver* make_solver() {
  void* const memory = std::calloc(1, sizeof(Solver));
  return memory == nullptr ? nullptr : new (memory) Solver;
}

// Lets `portfolio` (of its one search so far) run searches_wanted() in all, on helper threads,
// with solvers made only when the others start (Portfolio::allow_searches()), so that a puzzle
// that search 0 settles at once pays for none.
inline void add_searches(Portfolio& portfolio) {
  static OnHelperThreads helper_threads;
  portfolio.allow_searches(searches_wanted(), make_solver, helper_threads);
}

}  // namespace kv::solve

#endif  // KELVO_MAIN_SUPPORT_SEARCHES_H_
