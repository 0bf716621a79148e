// What kv_solve tells its user and writes, apart from the search itself: the findings of the clue
// check, the verdict line, the progress line of a long search, and the file of solutions. The
// progress line serves kv_hint too, whose later stages show their counts on it with show_count
// (hint/report.cc).
#ifndef KELVO_SOLVE_REPORT_H_
#define KELVO_SOLVE_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/stream.h"
#include "puzzle/puzzle_format.h"
#include "solve/grid.h"
#include "solve/solver.h"

namespace kv::solve {

// One line for every line whose clues cannot fit, rows top to bottom, then columns left to right,
// numbered from 1 (Row 5 does not fit.); when all fit but the rows and the columns add up to
// different counts of filled cells, the one line that says so (Rows fill 310 cells, columns 311.).
// Nothing for clues that passed. False when a write failed.
bool write_clue_check(const Puzzle& puzzle, const ClueCheck& check, Output& out);

// The verdict line, with its line end. False when the write failed.
bool write_verdict(Verdict verdict, Output& out);

// The clue bytes of `puzzle` (as the reader took them, so exactly the front of the file it came
// from), then one cell grid for each solution. False when a write failed.
bool write_solutions(const Puzzle& puzzle, std::span<const Grid> solutions, Output& file);

// The progress line of a long search on a terminal: written without a line end and with the
// cursor put back at its start, so that each new one overwrites the last, and the verdict
// overwrites the blanks that erase() leaves. It shows only counts that never go back, the work
// done and the whole seconds since the work began (Searching: 4321 conflicts, 98765 guesses,
// 12 s), so that a watcher can tell that it goes on and how fast.
class ProgressLine {
 public:
  bool show(const Progress& progress, std::uint64_t seconds, Output& out);
  // A line of another stage of a long run in the same place: `words`, then `count` of `total`
  // and the seconds (Trying changes: 3 of 10, 12 s).
  bool show_count(std::string_view words, std::uint64_t count, std::uint64_t total,
                  std::uint64_t seconds, Output& out);
  // Blanks the line out; does nothing when none was shown.
  bool erase(Output& out);
  // How many bytes of blanks cover every line shown since the last erase(); 0 when none was.
  std::size_t shown_bytes() const { return shown_bytes_; }

 private:
  std::size_t shown_bytes_ = 0;  // the longest line shown so far, which blanks must cover
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_REPORT_H_
