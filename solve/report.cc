/*
 * Turns the clue check, the verdict, the solutions and a search's running counts into text on an
 * Output. A failed write ends the function at once with false, so part of the text may already be
 * out. Both progress functions build a line and hand it to show_over(), which shares the width in
 * shown_bytes_ with erase(). Call erase() before other text goes to that terminal line, or the
 * tail of a longer progress line stays visible.
 */
#include "solve/report.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/line_text.h"

namespace kv::solve {
namespace {

bool write_line_report(std::string_view kind, std::size_t number, Output& out) {
  MessageLine line;
  line << kind << std::uint64_t{number} << " does not fit.";
  return line.write_line_to(out);
}

// Pads a progress line to `shown_bytes`, the longest shown before it, which it must cover, and
// writes it with the cursor put back at its start.
bool show_over(MessageLine& line, std::size_t& shown_bytes, Output& out) {
  const std::size_t text_bytes = line.size();
  line.pad_to(shown_bytes);
  // The width never shrinks here: after 40 bytes, a line of 35 is padded to 40 and the width stays
  // 40, while one of 43 raises it to 43. The carriage return is added later and so is not counted.
  shown_bytes = std::max(shown_bytes, text_bytes);
  line << "\r";
  return line.write_to(out);
}

}  // namespace

bool write_clue_check(const Puzzle& puzzle, const ClueCheck& check, Output& out) {
  if (check.some_line_does_not_fit) {
    for (std::size_t r = 0; r < puzzle.rows; ++r) {
      if (check.row_does_not_fit[r] && !write_line_report("Row ", r + 1, out)) return false;
    }
    for (std::size_t c = 0; c < puzzle.columns; ++c) {
      if (check.column_does_not_fit[c] && !write_line_report("Column ", c + 1, out)) return false;
    }
    return true;
  }
  // Reached only when every line fits, so the totals are never reported beside a line that does
  // not.
  if (check.row_cells == check.column_cells) return true;
  MessageLine line;
  line << "Rows fill " << std::uint64_t{check.row_cells} << " cells, columns "
       << std::uint64_t{check.column_cells} << ".";
  return line.write_line_to(out);
}

bool write_verdict(Verdict verdict, Output& out) {
  switch (verdict) {
    case Verdict::kNoSolution:
      return out.write_line("No solution.");
    case Verdict::kOneSolutionLineByLine:
      return out.write_line("One solution, solvable line by line.");
    case Verdict::kOneSolutionNeedsGuesses:
      return out.write_line("One solution, not solvable line by line.");
    case Verdict::kMoreThanOneSolution:
      return out.write_line("More than one solution.");
  }
  // Reached only by a value that matches no case; nothing is written then.
  return false;
}

bool write_solutions(const Puzzle& puzzle, std::span<const Grid> solutions, Output& file) {
  if (!write_clues(puzzle, file)) return false;
  // With no solutions the file holds the clues alone.
  for (const Grid& solution : solutions) {
    if (!write_cell_grid(puzzle, solution, file)) return false;
  }
  return true;
}

bool ProgressLine::show(const Progress& progress, std::uint64_t seconds, Output& out) {
  MessageLine line;
  line << "Searching: " << progress.conflicts << " conflicts, " << progress.guesses << " guesses, "
       << seconds << " s";
  return show_over(line, shown_bytes_, out);
}

bool ProgressLine::show_count(std::string_view words, std::uint64_t count, std::uint64_t total,
                              std::uint64_t seconds, Output& out) {
  MessageLine line;
  line << words << count << " of " << total << ", " << seconds << " s";
  return show_over(line, shown_bytes_, out);
}

bool ProgressLine::erase(Output& out) {
  if (shown_bytes_ == 0) return true;
  MessageLine blanks;
  blanks.pad_to(shown_bytes_);
  blanks << "\r";
  // Set back before the write, so even after a failed one a second erase() writes nothing.
  shown_bytes_ = 0;
  return blanks.write_to(out);
}

}  // namespace kv::solve
