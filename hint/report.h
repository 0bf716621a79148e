// What kv_hint prints: the listing with what is known of each cell, the counts, the grade and the
// changes found, and the progress line of a long search.
#ifndef KELVO_HINT_REPORT_H_
#define KELVO_HINT_REPORT_H_

#include <cstddef>

#include "hint/hint.h"
#include "platform/stream.h"
#include "puzzle/puzzle_format.h"
#include "solve/report.h"
#include "solve/solver.h"

namespace kv::hint {

// The listing's clue sections, each row line's picture area showing the cells known; then the
// lines of the findings. With no solution, the clue check's lines stand right before the verdict.
// False when a write failed.
bool write_findings(const Puzzle& puzzle, const solve::ClueCheck& check, const Findings& findings,
                    Output& out);

// The progress line on a terminal: kv_solve's line while the search runs, then the changes tried,
// each with the seconds since the work began. Each overwrites the one before, and erase() blanks
// it out before the findings are printed.
class HintProgressLine {
 public:
  bool show(const HintProgress& progress, std::uint64_t seconds, Output& out);
  bool erase(Output& out) { return line_.erase(out); }
  std::size_t shown_bytes() const { return line_.shown_bytes(); }

 private:
  solve::ProgressLine line_;
};

}  // namespace kv::hint

#endif  // KELVO_HINT_REPORT_H_
