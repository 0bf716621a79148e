// kv_bench_hint: how long each stage of kv_hint's work takes on puzzle files, the program's own
// start-up and output left out. Usage: kv_bench_hint [--open-cells] PUZZLE...
// One line a puzzle: its size, its grade, the open cells, and the milliseconds of the search for a
// solution (line logic and the look-ahead included), of the search for the open cells, and of the
// search for changes, each the best of three runs.
//
// With --open-cells first, each puzzle is run once and only up to its open cells (the changes
// column is left empty): for the slow puzzles, whose open cells alone take seconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "hint/hint.h"
#include "platform/file_name.h"
#include "platform/files.h"
#include "puzzle/puzzle_format.h"

namespace {

kv::solve::Solver g_solver;
kv::solve::Portfolio g_one_search(g_solver);
kv::hint::HintSearch g_search(g_one_search);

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

}  // namespace

int main(int argc, char** argv) {
  const bool open_cells_only = argc > 1 && std::string(argv[1]) == "--open-cells";
  const int first_puzzle = open_cells_only ? 2 : 1;
  const int rounds = open_cells_only ? 1 : 3;
  std::printf("%-28s %-6s %-12s %6s %10s %10s %10s\n", "puzzle", "size", "grade", "open",
              "search ms", "open ms", "changes ms");
  for (int i = first_puzzle; i < argc; ++i) {
    kv::platform::InputFile file;
    kv::Puzzle puzzle;
    if (!file.open(kv::FileName(argv[i])) ||
        kv::read_clues(file, puzzle) != kv::ClueReadOutcome::kRead) {
      std::fprintf(stderr, "kv_bench_hint: cannot read %s\n", argv[i]);
      return 1;
    }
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
      std::printf(" %10s\n", "-");
    } else {
      std::printf(" %10.2f\n", best[2]);
    }
    std::fflush(stdout);
  }
  return 0;
}
