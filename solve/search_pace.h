// How kv_solve paces the search. The benchmark times the solver in the same slices, so that what
// it measures is what the program does.
#ifndef KELVO_SOLVE_SEARCH_PACE_H_
#define KELVO_SOLVE_SEARCH_PACE_H_

#include <cstdint>

namespace kv::solve {

// Work handed to the solver at a time (a unit is about one line solved), a few milliseconds of
// search: between two runs kv_solve answers a keyboard break and updates its progress line.
inline constexpr std::uint64_t kWorkPerRun = 4096;

}  // namespace kv::solve

#endif  // KELVO_SOLVE_SEARCH_PACE_H_
