// kv_bench_hint: how long each stage of kv_hint's work takes on puzzle files, the program's own
// start-up and output left out. Usage: kv_bench_hint [--open-cells | --questions] PUZZLE...
// As in kv_hint, the searches run side by side, as many as KV_SEARCHES or the usable cores say
// (main_support/searches.h); --questions asks one search alone.
// One line a puzzle: its size, its grade, the open cells, and the milliseconds of the search for a
// solution (line logic and the look-ahead included), of the search for the open cells, and of the
// search for changes, each the best of three runs.
//
// With --open-cells first, each puzzle is run once and only up to its open cells (the changes
// column is left empty): for the slow puzzles, whose open cells alone take seconds.
//
// Witnesses of open cells are looked for beside the questions, as kv_hint does (hint/witness.h),
// unless KV_BENCH_WITNESSES is 0, for a comparison; with --open-cells each line ends with the
// tries made.
//
// With --questions first, each puzzle's open cells are asked of the solver as kv_hint asks them
// (hint/hint.cc: a solution that differs from the first in one of the cells where every solution
// found so far agrees with it), and each question gets a line: the cells it asks about (those that
// line logic settles among them), the conflicts and milliseconds it took, and either the cells its
// answer takes out and how many cells in all the answer differs from the first in, or "none" (the
// cells left are the same in every solution).
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hint/hint.h"
#include "main_support/searches.h"
#include "platform/file_name.h"
#include "platform/files.h"
#include "puzzle/puzzle_format.h"

namespace {

kv::solve::Solver g_solver;
kv::solve::Portfolio g_searches(g_solver);
kv::hint::HintSearch g_search(g_searches);
kv::hint::WitnessSearch g_witnesses(nullptr);
kv::solve::OnHelperThreads g_witness_threads;

double now_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

const char* grade_name(kv::hint::Grade grade) {
  switch (grade) {
    case kv::hint::Grade::kLineByLine:
      return "line-by-line";
    case kv::hint::Grade::kLookAhead:
      return "look-ahead";
    case kv::hint::Grade::kGuessing:
      return "guessing";
    case kv::hint::Grade::kOpenCells:
      return "open-cells";
    case kv::hint::Grade::kNoSolution:
      return "none";
  }
  return "?";
}

bool read_puzzle(const char* name, kv::Puzzle& puzzle) {
  kv::platform::InputFile file;
  if (file.open(kv::FileName(name)) && kv::read_clues(file, puzzle) == kv::ClueReadOutcome::kRead) {
    return true;
  }
  std::fprintf(stderr, "kv_bench_hint: cannot read %s\n", name);
  return false;
}

void run_to_verdict() {
  while (g_solver.run(1 << 20) != kv::solve::SearchState::kDone) {
  }
}

unsigned cells_differing(const kv::solve::Grid& a, const kv::solve::Grid& b, unsigned rows) {
  unsigned count = 0;
  for (unsigned r = 0; r < rows; ++r)
    count += static_cast<unsigned>(std::popcount(a.rows[r] ^ b.rows[r]));
  return count;
}

int ask_questions(const kv::Puzzle& puzzle, const char* name) {
  double since = now_ms();
  g_solver.start(puzzle);
  run_to_verdict();
  std::printf("%s: first search %llu conflicts, %.2f ms\n", name,
              static_cast<unsigned long long>(g_solver.progress().conflicts), now_ms() - since);
  if (g_solver.verdict() != kv::solve::Verdict::kMoreThanOneSolution) return 0;
  const kv::solve::Grid first = g_solver.solutions()[0];
  const std::uint64_t row = kv::solve::row_mask(puzzle.columns);
  kv::solve::Grid same;
  for (unsigned r = 0; r < puzzle.rows; ++r) same.rows[r] = row;
  for (unsigned question = 1;; ++question) {
    const kv::solve::Grid& answer = g_solver.solutions()[1];
    kv::solve::keep_where_same(same, answer, first);
    const unsigned asked = cells_differing(same, kv::solve::Grid{}, puzzle.rows);
    const std::uint64_t conflicts = g_solver.progress().conflicts;
    since = now_ms();
    g_solver.search_for_other(same);
    run_to_verdict();
    std::printf("  question %3u: %4u cells, %8llu conflicts, %10.2f ms, ", question, asked,
                static_cast<unsigned long long>(g_solver.progress().conflicts - conflicts),
                now_ms() - since);
    if (g_solver.verdict() != kv::solve::Verdict::kMoreThanOneSolution) {
      std::printf("none\n");
      return 0;
    }
    const kv::solve::Grid& next = g_solver.solutions()[1];
    kv::solve::Grid taken;
    for (unsigned r = 0; r < puzzle.rows; ++r)
      taken.rows[r] = same.rows[r] & (next.rows[r] ^ first.rows[r]);
    std::printf("takes out %4u, differs in %4u\n",
                cells_differing(taken, kv::solve::Grid{}, puzzle.rows),
                cells_differing(next, first, puzzle.rows));
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--questions") {
    for (int i = 2; i < argc; ++i) {
      kv::Puzzle puzzle;
      if (!read_puzzle(argv[i], puzzle)) return 1;
      ask_questions(puzzle, argv[i]);
    }
    return 0;
  }
  kv::solve::add_searches(g_searches);
  const char* witnesses = std::getenv("KV_BENCH_WITNESSES");
  if (witnesses == nullptr || std::string(witnesses) != "0") {
    g_witnesses.allow_solvers(g_searches.search_count(), kv::solve::make_solver, g_witness_threads);
    g_search.use_witnesses(&g_witnesses);
  }
  const bool open_cells_only = argc > 1 && std::string(argv[1]) == "--open-cells";
  const int first_puzzle = open_cells_only ? 2 : 1;
  const int rounds = open_cells_only ? 1 : 3;
  std::printf("%-28s %-6s %-12s %6s %10s %10s %10s\n", "puzzle", "size", "grade", "open",
              "search ms", "open ms", "changes ms");
  for (int i = first_puzzle; i < argc; ++i) {
    kv::Puzzle puzzle;
    if (!read_puzzle(argv[i], puzzle)) return 1;
    std::array<double, 3> best{1e300, 1e300, 1e300};
    for (int round = 0; round < rounds; ++round) {
      std::array<double, 3> spent{};
      g_search.start(puzzle);
      double since = now_ms();
      kv::hint::HintStage stage = kv::hint::HintStage::kSearch;
      for (;;) {
        const kv::solve::SearchState state = g_search.run(4096);
        const kv::hint::HintStage now = g_search.progress().stage;
        if (now != stage) {
          const double at = now_ms();
          spent[static_cast<std::size_t>(stage)] += at - since;
          since = at;
          stage = now;
        }
        if (state == kv::solve::SearchState::kDone) break;
        if (open_cells_only && now == kv::hint::HintStage::kChanges) break;
      }
      for (std::size_t s = 0; s < 3; ++s) best[s] = std::min(best[s], spent[s]);
    }
    const kv::hint::Findings& findings = g_search.findings();
    std::string name = argv[i];
    name = name.substr(name.find_last_of('/') + 1);
    std::printf("%-28s %2ux%-3u %-12s %6u %10.2f %10.2f", name.c_str(), puzzle.columns, puzzle.rows,
                grade_name(findings.grade), findings.open_cells, best[0], best[1]);
    if (open_cells_only) {
      std::printf(" %10s %8llu\n", "-", static_cast<unsigned long long>(g_witnesses.tries()));
    } else {
      std::printf(" %10.2f\n", best[2]);
    }
    std::fflush(stdout);
  }
  return 0;
}
