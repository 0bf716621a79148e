// How kv_solve and kv_hint pace the search. The benchmark (bench/puzzles.cc) times the solver in
// the same slices, so that what it measures is what the programs do.
#ifndef KELVO_MAIN_SUPPORT_SEARCH_PACE_H_
#define KELVO_MAIN_SUPPORT_SEARCH_PACE_H_

#include <cstdint>

#include "platform/files.h"
#include "platform/platform.h"
#include "solve/portfolio.h"
#include "solve/solver.h"

namespace kv::solve {

// Work handed to the solver at a time (a unit is about one line solved), a few milliseconds of
// search: between two runs the program answers a keyboard break and updates its progress line.
// The same as a slice of searches side by side (solve/portfolio.h), which meet between runs.
inline constexpr std::uint64_t kWorkPerRun = kSliceWork;

// Work shorter than this shows no progress line at all; longer work rewrites it this often.
inline constexpr std::uint64_t kProgressDelayMs = 1000;
inline constexpr std::uint64_t kProgressIntervalMs = 250;

// Runs a started `search` (the solver, or kv_hint's search over it) to its end in runs of
// kWorkPerRun, answering a keyboard break between runs. On a terminal, long work shows how far it
// has come on `progress_line`, with the seconds since it began, and the line is blanked out again
// at the end; a break meanwhile blanks it out too (StandardOutput::blank_at_break in
// platform/files.h). For the programs' mains and the benchmark: it reaches the host, which no
// core links (main_support/CMakeLists.txt).
template <typename Search, typename ProgressLine>
void run_paced(Search& search, ProgressLine& progress_line, platform::StandardOutput& out) {
  const bool show_progress = platform::standard_output_is_terminal();
  const std::uint64_t started_ms = platform::monotonic_milliseconds();
  std::uint64_t next_progress_ms = started_ms + kProgressDelayMs;
  while (search.run(kWorkPerRun) == SearchState::kSearching) {
    platform::answer_pending_break();
    if (!show_progress) continue;
    const std::uint64_t now_ms = platform::monotonic_milliseconds();
    if (now_ms < next_progress_ms) continue;
    progress_line.show(search.progress(), (now_ms - started_ms) / 1000, out);
    out.blank_at_break(progress_line.shown_bytes());
    next_progress_ms = now_ms + kProgressIntervalMs;
  }
  progress_line.erase(out);
  out.blank_at_break(0);
}

}  // namespace kv::solve

#endif  // KELVO_MAIN_SUPPORT_SEARCH_PACE_H_
