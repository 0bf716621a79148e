/*
 * Prints what the hint search found as lines of text, and keeps the progress line of a long
 * search. write_findings() goes from the listing to the counts, the grade and the changes and
 * stops at the first write that fails, so a false result can leave part of the output already
 * written. Both stages of HintProgressLine::show() go through the same solve::ProgressLine, which
 * lets erase() and shown_bytes() serve either one.
 */
#include "hint/report.h"

#include <algorithm>
#include <string_view>

#include "platform/line_text.h"
#include "puzzle/listing.h"
#include "solve/report.h"

namespace kv::hint {
namespace {

bool write_count_line(std::string_view kind, unsigned count, unsigned cells, Output& out) {
  MessageLine line;
  line << kind << count << " of " << cells << " cells.";
  return line.write_line_to(out);
}

// "row R, column C", counted from 1.
MessageLine& operator<<(MessageLine& line, const CellChange& change) {
  // Rows and columns are held from 0: row 0, column 4 comes out as "row 1, column 5".
  return line << "row " << change.row + 1u << ", column " << change.column + 1u;
}

}  // namespace

bool write_findings(const Puzzle& puzzle, const solve::ClueCheck& check, const Findings& findings,
                    Output& out) {
  if (!write_clue_sections(puzzle, findings.shown, out)) return false;

  if (findings.grade == Grade::kNoSolution) {
    return solve::write_clue_check(puzzle, check, out) && out.write_line("No solution.");
  }
  if (!write_count_line("Line by line: ", findings.line_by_line, findings.cells, out)) {
    return false;
  }
  // With open cells the look-ahead count is left out. With one solution it appears only when line
  // by line fell short, so 100 of 100 cells prints no second count.
  const bool one_solution = findings.grade != Grade::kOpenCells;
  if (one_solution && findings.line_by_line < findings.cells &&
      !write_count_line("With look-ahead: ", findings.with_look_ahead, findings.cells, out)) {
    return false;
  }
  switch (findings.grade) {
    case Grade::kLineByLine:
      // Ends the output here, while the other grades go on to the changes below.
      return out.write_line("Grade: line by line.");
    case Grade::kLookAhead:
      if (!out.write_line("Grade: look-ahead.")) return false;
      break;
    case Grade::kGuessing:
      if (!out.write_line("Grade: guessing.")) return false;
      break;
    case Grade::kOpenCells: {
      MessageLine line;
      line << "More than one solution: " << findings.open_cells << " cells are open.";
      if (!line.write_line_to(out)) return false;
      break;
    }
    // Already answered before the counts.
    case Grade::kNoSolution:
      break;
  }
  for (std::size_t i = 0; i < findings.change_count; ++i) {
    const CellChange& change = findings.changes[i];
    MessageLine line;
    line << (change.fills ? "Filling " : "Emptying ") << change << " makes it fair.";
    if (!line.write_line_to(out)) return false;
  }
  // Without this test the next line would claim a result even when no pairs were tried.
  if (!findings.pairs_tried) return true;
  if (!out.write_line("No change of one cell makes it fair.")) return false;
  for (std::size_t i = 0; i < findings.pair_count; ++i) {
    MessageLine line;
    line << "Changing " << findings.pairs[i][0] << " and " << findings.pairs[i][1]
         << " makes it fair.";
    if (!line.write_line_to(out)) return false;
  }
  return true;
}

bool HintProgressLine::show(const HintProgress& progress, std::uint64_t seconds, Output& out) {
  if (progress.trying_changes) {
    return line_.show_count("Trying changes: ", progress.changes_tried, progress.changes_total,
                            seconds, out);
  }
  // The counts of guesses and conflicts stop at the largest 32-bit number, as they always have
  // on this line.
  solve::Progress search = progress.search;
  // `progress` is const, so the counts are cut down in a copy.
  search.guesses = std::min<std::uint64_t>(search.guesses, 4294967295u);
  search.conflicts = std::min<std::uint64_t>(search.conflicts, 4294967295u);
  return line_.show(search, seconds, out);
}

}  // namespace kv::hint
