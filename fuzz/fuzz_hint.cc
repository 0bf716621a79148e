// Fuzz target: any bytes as a puzzle file, through the reader and kv_hint's core, with a bound on
// the work for each input (work that needs more gives up without findings).
//
// What must hold for every input whose clue lists were read and whose work ended in time:
// - the grade agrees with the solver's verdict on the same puzzle;
// - the cells shown are the picture's own, none outside the puzzle, none with no solution; with one
//   solution they are what line logic settles from the empty board;
// - with more than one solution, the cells where the solver's two solutions differ are open;
// - every change found turns a cell of the picture round and makes it fair;
// - the listing reads back to the same clues (when no column number has three digits);
// - on tiny puzzles (at most 20 cells, no line longer than 16) the open cells are those that
//   differ between some two of all the solutions, with the witnesses of open cells looked for or
//   not, and the grade line by line is what a line solver that enumerates every placement of each
//   line says.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_search.h"
#include "hint/hint.h"
#include "hint/report.h"
#include "make/make.h"
#include "puzzle/puzzle_format.h"
#include "solve/grid.h"
#include "solve/solver.h"
#include "tests/support/memory_stream.h"
#include "tests/support/reference_solver.h"

namespace {

using kv::Puzzle;
using kv::hint::Grade;
using kv::solve::Grid;
using kv::solve::Verdict;

kv::solve::Solver g_solver;
kv::solve::Solver g_judge;
kv::solve::Portfolio g_one_search(g_solver);
kv::hint::HintSearch g_search(g_one_search);
kv::solve::Solver g_witness_solver;
kv::hint::WitnessSearch g_witnesses(&g_witness_solver);

Verdict verdict_of(const Puzzle& puzzle) {
  g_judge.start(puzzle);
  while (g_judge.run(std::uint64_t{1} << 40) == kv::solve::SearchState::kSearching) {
  }
  return g_judge.verdict();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::test_kit::MemoryInput input(std::string_view(reinterpret_cast<const char*>(data), size));
  Puzzle puzzle;
  if (kv::read_clues(input, puzzle) != kv::ClueReadOutcome::kRead) return 0;

  // Witnesses of open cells (hint/witness.h) are looked for on every other puzzle small enough to
  // check against every grid, as the size of the input chooses, so that both ways are checked
  // there; their tries lie outside the bound on an input's work, which counts the questions, so
  // larger puzzles go without them.
  const bool with_witnesses = kv::fuzz::small_enough_for_every_grid(puzzle) && size % 2 == 1;
  g_search.use_witnesses(with_witnesses ? &g_witnesses : nullptr);
  g_search.start(puzzle, kv::fuzz::limits_chosen_by(data, size));
  if (!kv::fuzz::ends_within_bound(g_search)) return 0;
  const kv::hint::Findings& findings = g_search.findings();
  const Grid& picture = findings.picture;
  const std::uint64_t width = kv::fuzz::row_cells(puzzle);

  // The grade against the solver's verdict, which its search reached within the same bound.
  switch (verdict_of(puzzle)) {
    case Verdict::kNoSolution:
      KV_FUZZ_CHECK(findings.grade == Grade::kNoSolution);
      break;
    case Verdict::kOneSolutionLineByLine:
      KV_FUZZ_CHECK(findings.grade == Grade::kLineByLine);
      break;
    case Verdict::kOneSolutionNeedsGuesses:
      KV_FUZZ_CHECK(findings.grade == Grade::kLookAhead || findings.grade == Grade::kGuessing);
      break;
    case Verdict::kMoreThanOneSolution:
      KV_FUZZ_CHECK(findings.grade == Grade::kOpenCells);
      break;
  }

  // The cells shown.
  unsigned shown = 0;
  for (std::size_t r = 0; r < kv::kMaxRows; ++r) {
    const std::uint64_t filled = findings.shown.filled[r];
    const std::uint64_t empty = findings.shown.empty[r];
    KV_FUZZ_CHECK((filled & empty) == 0);
    KV_FUZZ_CHECK(((filled | empty) & ~(r < puzzle.rows ? width : 0)) == 0);
    shown += static_cast<unsigned>(__builtin_popcountll(filled | empty));
    if (findings.grade == Grade::kNoSolution) continue;
    KV_FUZZ_CHECK((filled & ~picture.rows[r]) == 0);
    KV_FUZZ_CHECK((empty & picture.rows[r]) == 0);
  }
  if (findings.grade == Grade::kNoSolution) {
    KV_FUZZ_CHECK(shown == 0);
  } else {
    KV_FUZZ_CHECK(kv::solve::grid_satisfies(puzzle, picture));
    kv::KnownCells settled;
    KV_FUZZ_CHECK(kv::hint::settle_from_empty(kv::line_clues_of(puzzle), settled));
    KV_FUZZ_CHECK(kv::known_cells(settled, puzzle.rows) == findings.line_by_line);
    if (findings.grade != Grade::kOpenCells) {
      KV_FUZZ_CHECK(settled == findings.shown);
    } else {
      KV_FUZZ_CHECK(findings.open_cells == findings.cells - shown);
      KV_FUZZ_CHECK(findings.open_cells >= 2);
      const Grid& other = g_judge.solutions()[1];
      for (std::size_t r = 0; r < puzzle.rows; ++r) {
        const std::uint64_t known = findings.shown.filled[r] | findings.shown.empty[r];
        KV_FUZZ_CHECK((known & (other.rows[r] ^ g_judge.solutions()[0].rows[r])) == 0);
      }
    }
  }

  // Every change makes the picture fair, by the solver.
  const auto check_change = [&](std::span<const kv::hint::CellChange> changes) {
    Grid changed = picture;
    for (const kv::hint::CellChange& change : changes) {
      KV_FUZZ_CHECK(change.row < puzzle.rows && change.column < puzzle.columns);
      KV_FUZZ_CHECK(changed.filled(change.row, change.column) != change.fills);
      changed.set(change.row, change.column, change.fills);
    }
    KV_FUZZ_CHECK(verdict_of(kv::solve::clues_of(changed, puzzle.columns, puzzle.rows)) ==
                  Verdict::kOneSolutionLineByLine);
  };
  for (std::size_t i = 0; i < findings.change_count; ++i) {
    check_change(std::span(&findings.changes[i], 1));
  }
  for (std::size_t i = 0; i < findings.pair_count; ++i) check_change(findings.pairs[i]);
  KV_FUZZ_CHECK(findings.pair_count == 0 || findings.pairs_tried);

  // The listing reads back to the same clues.
  kv::test_kit::MemoryOutput printed;
  KV_FUZZ_CHECK(
      kv::hint::write_findings(puzzle, kv::solve::check_clues(puzzle), findings, printed));
  if (kv::fuzz::column_fields_fit(puzzle)) {
    kv::test_kit::MemoryInput listing(printed.bytes());
    Puzzle read;
    KV_FUZZ_CHECK(kv::read_listing(listing, read) == kv::MakeOutcome::kRead);
    KV_FUZZ_CHECK(kv::fuzz::puzzle_file_of(read) == kv::fuzz::puzzle_file_of(puzzle));
  }

  // Tiny puzzles against every grid.
  if (kv::fuzz::small_enough_for_every_grid(puzzle)) {
    std::vector<Grid> found;
    const std::size_t count = kv::test_kit::brute_force(puzzle, found, 1u << 20);
    KV_FUZZ_CHECK((count == 0) == (findings.grade == Grade::kNoSolution));
    KV_FUZZ_CHECK((count >= 2) == (findings.grade == Grade::kOpenCells));
    if (count == 1) {
      KV_FUZZ_CHECK((findings.grade == Grade::kLineByLine) ==
                    kv::test_kit::settles_line_by_line(puzzle));
    }
    if (count >= 2) {
      for (std::size_t r = 0; r < puzzle.rows; ++r) {
        std::uint64_t open = 0;
        for (const Grid& grid : found) open |= grid.rows[r] ^ found[0].rows[r];
        const std::uint64_t known = findings.shown.filled[r] | findings.shown.empty[r];
        KV_FUZZ_CHECK(open == (width & ~known));
      }
    }
  }
  return 0;
}
