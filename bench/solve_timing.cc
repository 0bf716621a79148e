// Times the solver's core on puzzle files and on random puzzles, for measuring by hand while the
// search is tuned; the benchmark proper compares whole programs. Not built into the programs.
//
//   kv_solve_timing FILE.anl...                 each puzzle file's clues
//   kv_solve_timing random W H PER_MILLE FIRST_SEED COUNT [SECONDS]
//
// With SECONDS, a search that takes longer is given up (verdict "unfinished").
//
// One line per puzzle: name, verdict, microseconds (and until the first solution), guesses,
// conflicts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "solve/solver.h"
#include "tests/support/memory_stream.h"
#include "tests/support/random_puzzle.h"

namespace {

kv::solve::Solver solver;
double seconds_allowed = 1e300;

const char* name_of(kv::solve::Verdict verdict) {
  switch (verdict) {
    case kv::solve::Verdict::kNoSolution:
      return "none";
    case kv::solve::Verdict::kOneSolutionLineByLine:
      return "one-line-by-line";
    case kv::solve::Verdict::kOneSolutionNeedsGuesses:
      return "one-needs-guesses";
    case kv::solve::Verdict::kMoreThanOneSolution:
      return "more-than-one";
  }
  return "?";
}

double time_one(const std::string& name, const kv::Puzzle& puzzle) {
  const auto begin = std::chrono::steady_clock::now();
  auto first_found = begin;
  bool found = false;
  solver.start(puzzle);
  // Slices of about a millisecond, as the program runs it, so that the first solution's time shows.
  kv::solve::SearchState state;
  do {
    state = solver.run(2'000);
    const auto now = std::chrono::steady_clock::now();
    if (!found && !solver.solutions().empty()) {
      first_found = now;
      found = true;
    }
    if (std::chrono::duration<double>(now - begin).count() > seconds_allowed) break;
  } while (state == kv::solve::SearchState::kSearching);
  const bool finished = state == kv::solve::SearchState::kDone;
  const auto end = std::chrono::steady_clock::now();
  if (!found) first_found = end;
  const double micros = std::chrono::duration<double, std::micro>(end - begin).count();
  const double first = std::chrono::duration<double, std::micro>(first_found - begin).count();
  const kv::solve::Progress progress = solver.progress();
  std::printf("%-24s %-18s %12.0f us (first %10.0f us) %10llu guesses %10llu conflicts\n",
              name.c_str(), finished ? name_of(solver.verdict()) : "unfinished", micros, first,
              static_cast<unsigned long long>(progress.guesses),
              static_cast<unsigned long long>(progress.conflicts));
  std::fflush(stdout);
  return micros;
}

}  // namespace

int main(int argc, char** argv) {
  double total = 0;
  double worst = 0;
  if ((argc == 7 || argc == 8) && std::string(argv[1]) == "random") {
    if (argc == 8) seconds_allowed = std::atof(argv[7]);
    const auto columns = static_cast<std::uint8_t>(std::atoi(argv[2]));
    const auto rows = static_cast<std::uint8_t>(std::atoi(argv[3]));
    const auto per_mille = static_cast<unsigned>(std::atoi(argv[4]));
    const std::uint64_t first = std::strtoull(argv[5], nullptr, 10);
    const std::uint64_t count = std::strtoull(argv[6], nullptr, 10);
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
      const kv::Puzzle puzzle =
          kv::puzzle_testing::random_puzzle(seed, columns, rows, per_mille).puzzle;
      const double micros = time_one("seed " + std::to_string(seed), puzzle);
      total += micros;
      worst = std::max(worst, micros);
    }
  } else {
    for (int i = 1; i < argc; ++i) {
      std::ifstream file(argv[i], std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
      kv::test_kit::MemoryInput input(bytes);
      kv::Puzzle puzzle;
      if (kv::read_clues(input, puzzle) != kv::ClueReadOutcome::kRead) {
        std::printf("%s: cannot read\n", argv[i]);
        continue;
      }
      const double micros = time_one(argv[i], puzzle);
      total += micros;
      worst = std::max(worst, micros);
    }
  }
  std::printf("total %.0f us, slowest %.0f us\n", total, worst);
  return 0;
}
