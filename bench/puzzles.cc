// The benchmark's puzzle tool: writes the random puzzles, the tournament set and the hard cases
// that bench/run.sh and bench/portfolio.sh measure, and the SAT encoding of a puzzle that CaDiCaL
// solves beside kv_solve.
//
//   kv_bench_puzzles random SEED COLUMNS ROWS PER_MILLE FILE
//       the clue lists of a random grid (tests/support/random_puzzle.h) with that density
//   kv_bench_puzzles tournament FIRST COUNT PREFIX
//       puzzles FIRST to FIRST + COUNT - 1 of a set of 1,000 random 25 x 25 puzzles whose
//       density falls across the set, as in computer nonogram tournaments, as PREFIX0001.anl to
//       PREFIX1000.anl: in puzzle k (from 1) each cell is filled with probability
//       0.50 - 0.15 (k - 1) / 999, from 0.50 in the first to 0.35 in the last, counted in
//       millionths and rounded down (kTournament* below), the random bits seeded with k
//   kv_bench_puzzles hard COUNT TRIES MAX_WORK PREFIX
//       of TRIES random 40 x 44 grids at densities from 0.35 to 0.45, where random puzzles are
//       hardest, the COUNT whose puzzles took kv_solve's solver the most work (in its units, about
//       a line solved each) among those it settled within MAX_WORK and that line logic leaves
//       open, as PREFIX1.anl, PREFIX2.anl, ...; prints each file's seed, density, verdict and work.
//       The work bound keeps the search for them short, and the same on every machine.
//   kv_bench_puzzles family NAME COLUMNS ROWS FILE
//       a puzzle of a structured family, by NAME (cell (r, c) from 0):
//         stripes-A-B-P-Q   filled when (A r + B c) mod P < Q: periodic diagonal stripes
//         checker-S         a checkerboard of S x S squares
//         diagonals-P       filled when (r + c) or (r - c) is a multiple of P: crossing diagonals
//         random-SEED-PER_MILLE   the random puzzle of `random`
//         swapped-NAME      NAME with two unequal neighbouring clue numbers of one row swapped,
//                           the row nearest the middle that has them: most often no solution
//   kv_bench_puzzles cnf PUZZLE FILE
//       the puzzle as CNF in DIMACS form (below); the first line is "c cells N"
//   kv_bench_puzzles mk PUZZLE FILE
//       the clue lists as plain text: "ROWS COLUMNS", a line of numbers per row, "#", a line per
//       column (0 for a line with no block), the form the peer solver pbnsolve reads as .mk
//   kv_bench_puzzles time PUZZLE...
//   kv_bench_puzzles time-random COLUMNS ROWS PER_MILLE FIRST_SEED COUNT SECONDS
//       times the solver alone on each puzzle, in slices as kv_solve runs it, for measuring by hand
//       while the search is tuned; a search that takes longer than SECONDS is given up
//       ("unfinished"). One line a puzzle: verdict, microseconds (and until the first solution),
//       guesses, conflicts.
//
// The encoding: a variable for every cell (row by row, from 1), and for every block of every line
// a variable for each cell where the block could start. Each block starts exactly once (one clause
// for at least once, one for every pair for at most once); a block that starts at p is followed by
// the next one starting at p + its length + 1 or later; a block fills the cells it covers; and a
// filled cell is covered by some block that could start in reach of it. A line with no block has
// every cell empty, and a line whose blocks cannot fit gives the empty clause.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main_support/search_pace.h"
#include "platform/files.h"
#include "puzzle/puzzle_format.h"
#include "solve/grid.h"
#include "solve/solver.h"
#include "tests/support/random_puzzle.h"

namespace {

using kv::FileName;
using kv::Puzzle;

bool parse(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool write_puzzle(const Puzzle& puzzle, const FileName& name) {
  kv::platform::OutputFile file;
  if (!file.create(name)) return false;
  const bool written = kv::write_clues(puzzle, file);
  return file.close() && written;
}

int write_random(std::uint64_t seed, std::uint64_t columns, std::uint64_t rows,
                 std::uint64_t per_mille, const FileName& name) {
  if (columns > kv::kMaxColumns || rows > kv::kMaxRows || per_mille > 1000) return 2;
  const auto made = kv::test_kit::random_puzzle(seed, static_cast<std::uint8_t>(columns),
                                                static_cast<std::uint8_t>(rows),
                                                static_cast<unsigned>(per_mille));
  return write_puzzle(made.puzzle, name) ? 0 : 1;
}

// ---- The tournament set ----

inline constexpr std::uint64_t kTournamentPuzzles = 1000;
inline constexpr std::uint8_t kTournamentSide = 25;
inline constexpr std::uint64_t kTournamentFirstMillionths = 500000;
inline constexpr std::uint64_t kTournamentFallMillionths = 150000;

// The chance, in millionths, that a cell of the tournament's puzzle `number` (from 1) is filled:
// falling in equal steps from the first puzzle to the last.
std::uint64_t tournament_millionths(std::uint64_t number) {
  return kTournamentFirstMillionths -
         kTournamentFallMillionths * (number - 1) / (kTournamentPuzzles - 1);
}

int write_tournament(std::uint64_t first, std::uint64_t count, std::string_view prefix) {
  if (first < 1 || first > kTournamentPuzzles || count > kTournamentPuzzles - first + 1) return 2;
  for (std::uint64_t number = first; number < first + count; ++number) {
    kv::test_kit::RandomBits bits(number);
    const std::uint64_t millionths = tournament_millionths(number);
    kv::solve::Grid grid;
    for (std::size_t r = 0; r < kTournamentSide; ++r) {
      for (std::size_t c = 0; c < kTournamentSide; ++c) {
        grid.set(r, c, bits.next() % 1000000 < millionths);
      }
    }
    std::array<char, 8> digits{};
    std::snprintf(digits.data(), digits.size(), "%04llu", static_cast<unsigned long long>(number));
    const std::string name = std::string(prefix) + digits.data() + ".anl";
    if (!write_puzzle(kv::solve::clues_of(grid, kTournamentSide, kTournamentSide),
                      FileName(name))) {
      return 1;
    }
  }
  return 0;
}

// ---- Structured families ----

// The numbers of `text` between '-', after `skip` words; false unless there are `count` of them.
bool parse_words(std::string_view text, std::size_t skip, std::size_t count,
                 std::vector<std::uint64_t>& numbers) {
  numbers.clear();
  std::size_t word = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('-'), text.size());
    std::uint64_t number = 0;
    if (word >= skip) {
      if (!parse(text.substr(0, end), number)) return false;
      numbers.push_back(number);
    }
    ++word;
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return numbers.size() == count;
}

// Swaps two unequal neighbouring numbers in the row nearest the middle that has them.
bool swap_blocks(Puzzle& puzzle) {
  for (unsigned distance = 0; distance <= puzzle.rows; ++distance) {
    for (const int sign : {-1, 1}) {
      const int r = puzzle.rows / 2 + sign * static_cast<int>(distance);
      if (r < 0 || r >= puzzle.rows) continue;
      kv::RowClueList& list = puzzle.row_clues[static_cast<std::size_t>(r)];
      for (std::size_t i = 0; i + 1 < list.count; ++i) {
        if (list.clues[i] != 0 && list.clues[i + 1] != 0 && list.clues[i] != list.clues[i + 1]) {
          std::swap(list.clues[i], list.clues[i + 1]);
          return true;
        }
      }
    }
  }
  return false;
}

bool family_puzzle(std::string_view name, std::uint64_t columns, std::uint64_t rows,
                   Puzzle& puzzle) {
  if (columns > kv::kMaxColumns || rows > kv::kMaxRows) return false;
  const auto width = static_cast<std::uint8_t>(columns);
  const auto height = static_cast<std::uint8_t>(rows);
  constexpr std::string_view kSwapped = "swapped-";
  if (name.starts_with(kSwapped)) {
    return family_puzzle(name.substr(kSwapped.size()), columns, rows, puzzle) &&
           swap_blocks(puzzle);
  }
  std::vector<std::uint64_t> n;
  if (name.starts_with("random-") && parse_words(name, 1, 2, n) && n[1] <= 1000) {
    puzzle = kv::test_kit::random_puzzle(n[0], width, height, static_cast<unsigned>(n[1])).puzzle;
    return true;
  }
  kv::solve::Grid grid;
  auto draw = [&](auto cell_filled) {
    for (std::uint64_t r = 0; r < rows; ++r) {
      for (std::uint64_t c = 0; c < columns; ++c) grid.set(r, c, cell_filled(r, c));
    }
    puzzle = kv::solve::clues_of(grid, width, height);
    return true;
  };
  if (name.starts_with("stripes-") && parse_words(name, 1, 4, n) && n[2] > 0) {
    return draw(
        [&](std::uint64_t r, std::uint64_t c) { return (n[0] * r + n[1] * c) % n[2] < n[3]; });
  }
  if (name.starts_with("checker-") && parse_words(name, 1, 1, n) && n[0] > 0) {
    return draw([&](std::uint64_t r, std::uint64_t c) { return (r / n[0] + c / n[0]) % 2 == 0; });
  }
  if (name.starts_with("diagonals-") && parse_words(name, 1, 1, n) && n[0] > 0) {
    return draw([&](std::uint64_t r, std::uint64_t c) {
      return (r + c) % n[0] == 0 || (r + n[0] * columns - c) % n[0] == 0;
    });
  }
  return false;
}

int write_family(std::string_view name, std::uint64_t columns, std::uint64_t rows,
                 const FileName& file) {
  Puzzle puzzle;
  if (!family_puzzle(name, columns, rows, puzzle)) return 2;
  return write_puzzle(puzzle, file) ? 0 : 1;
}

std::string_view verdict_name(kv::solve::Verdict verdict) {
  switch (verdict) {
    case kv::solve::Verdict::kNoSolution:
      return "none";
    case kv::solve::Verdict::kOneSolutionLineByLine:
      return "one, line by line";
    case kv::solve::Verdict::kOneSolutionNeedsGuesses:
      return "one";
    case kv::solve::Verdict::kMoreThanOneSolution:
      return "more";
  }
  return "?";
}

kv::solve::Solver g_solver;

int write_hard(std::uint64_t count, std::uint64_t tries, std::uint64_t max_work,
               std::string_view prefix) {
  struct Candidate {
    std::uint64_t work = 0;
    std::uint64_t seed = 0;
    unsigned per_mille = 0;
    kv::solve::Verdict verdict{};
  };
  std::vector<Candidate> found;
  for (std::uint64_t seed = 1; seed <= tries; ++seed) {
    const unsigned per_mille = 350 + static_cast<unsigned>(seed % 3) * 50;
    const auto made = kv::test_kit::random_puzzle(seed, kv::kMaxColumns, kv::kMaxRows, per_mille);
    g_solver.start(made.puzzle);
    std::uint64_t work = 0;
    kv::solve::SearchState state = kv::solve::SearchState::kSearching;
    while (work < max_work && state == kv::solve::SearchState::kSearching) {
      state = g_solver.run(kv::solve::kWorkPerRun);
      work += kv::solve::kWorkPerRun;
    }
    if (state == kv::solve::SearchState::kSearching) continue;
    const kv::solve::Verdict verdict = g_solver.verdict();
    if (verdict == kv::solve::Verdict::kOneSolutionLineByLine) continue;
    found.push_back({work, seed, per_mille, verdict});
  }
  std::sort(found.begin(), found.end(),
            [](const Candidate& a, const Candidate& b) { return a.work > b.work; });
  found.resize(std::min<std::size_t>(found.size(), count));
  for (std::size_t i = 0; i < found.size(); ++i) {
    const Candidate& candidate = found[i];
    const std::string name = std::string(prefix) + std::to_string(i + 1) + ".anl";
    const auto made = kv::test_kit::random_puzzle(candidate.seed, kv::kMaxColumns, kv::kMaxRows,
                                                  candidate.per_mille);
    if (!write_puzzle(made.puzzle, FileName(name))) return 1;
    std::printf("%s seed %llu density 0.%03u verdict %s work %llu\n", name.c_str(),
                static_cast<unsigned long long>(candidate.seed), candidate.per_mille,
                std::string(verdict_name(candidate.verdict)).c_str(),
                static_cast<unsigned long long>(candidate.work));
  }
  return 0;
}

// ---- The SAT encoding ----

class Cnf {
 public:
  explicit Cnf(unsigned cells) : variables_(cells), cells_(cells) {}
  unsigned new_variable() { return ++variables_; }
  void add(std::initializer_list<int> literals) { add(std::vector<int>(literals)); }
  void add(const std::vector<int>& literals) {
    for (const int literal : literals) clauses_ += std::to_string(literal) + ' ';
    clauses_ += "0\n";
    ++clause_count_;
  }
  std::string text() const {
    return "c cells " + std::to_string(cells_) + "\np cnf " + std::to_string(variables_) + ' ' +
           std::to_string(clause_count_) + '\n' + clauses_;
  }

 private:
  unsigned variables_;
  unsigned cells_;
  unsigned clause_count_ = 0;
  std::string clauses_;
};

// Encodes one line: `cell(i)` is the variable of its i-th cell.
template <std::size_t Capacity, typename CellVariable>
void encode_line(const kv::ClueList<Capacity>& list, std::size_t length, CellVariable cell,
                 Cnf& cnf) {
  std::vector<int> blocks;
  for (const std::uint8_t number : list.numbers()) {
    if (number != 0) blocks.push_back(number);
  }
  const int n = static_cast<int>(length);
  const int k = static_cast<int>(blocks.size());
  // earliest[j] and latest[j]: where block j can start at all.
  std::vector<int> earliest(k);
  std::vector<int> latest(k);
  int sum = 0;
  for (int j = 0; j < k; ++j) {
    earliest[j] = sum;
    sum += blocks[j] + 1;
  }
  sum = 0;
  for (int j = k - 1; j >= 0; --j) {
    sum += blocks[j];
    latest[j] = n - sum;
    sum += 1;
  }
  if (k > 0 && latest[0] < earliest[0]) {
    cnf.add(std::vector<int>{});
    return;
  }
  std::vector<std::vector<int>> start(k);
  for (int j = 0; j < k; ++j) {
    for (int p = earliest[j]; p <= latest[j]; ++p) {
      start[j].push_back(static_cast<int>(cnf.new_variable()));
    }
    cnf.add(start[j]);
    for (std::size_t a = 0; a < start[j].size(); ++a) {
      for (std::size_t b = a + 1; b < start[j].size(); ++b) cnf.add({-start[j][a], -start[j][b]});
    }
  }
  for (int j = 0; j < k; ++j) {
    for (int p = earliest[j]; p <= latest[j]; ++p) {
      const int starts_here = start[j][p - earliest[j]];
      for (int i = p; i < p + blocks[j]; ++i) cnf.add({-starts_here, cell(i)});
      if (j + 1 < k) {
        std::vector<int> next{-starts_here};
        for (int q = std::max(p + blocks[j] + 1, earliest[j + 1]); q <= latest[j + 1]; ++q) {
          next.push_back(start[j + 1][q - earliest[j + 1]]);
        }
        cnf.add(next);
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    std::vector<int> covered{-cell(i)};
    for (int j = 0; j < k; ++j) {
      for (int p = std::max(earliest[j], i - blocks[j] + 1); p <= std::min(latest[j], i); ++p) {
        covered.push_back(start[j][p - earliest[j]]);
      }
    }
    cnf.add(covered);
  }
}

bool read_puzzle(const FileName& name, Puzzle& puzzle) {
  kv::platform::InputFile file;
  return file.open(name) && kv::read_clues(file, puzzle) == kv::ClueReadOutcome::kRead;
}

// Solves `puzzle` in the slices that kv_solve hands the solver, so that the time of the first
// solution shows; gives the microseconds taken.
double time_one(std::string_view name, const Puzzle& puzzle, double seconds_allowed) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point begin = Clock::now();
  Clock::time_point first_found{};
  bool found = false;
  g_solver.start(puzzle);
  kv::solve::SearchState state;
  do {
    state = g_solver.run(kv::solve::kWorkPerRun);
    const Clock::time_point now = Clock::now();
    if (!found && !g_solver.solutions().empty()) {
      first_found = now;
      found = true;
    }
    if (std::chrono::duration<double>(now - begin).count() > seconds_allowed) break;
  } while (state == kv::solve::SearchState::kSearching);
  const Clock::time_point end = Clock::now();
  if (!found) first_found = end;
  const double micros = std::chrono::duration<double, std::micro>(end - begin).count();
  const double first = std::chrono::duration<double, std::micro>(first_found - begin).count();
  const kv::solve::Progress progress = g_solver.progress();
  const std::string verdict(state == kv::solve::SearchState::kDone
                                ? verdict_name(g_solver.verdict())
                                : std::string_view("unfinished"));
  std::printf("%-24s %-18s %12.0f us (first %10.0f us) %10llu guesses %10llu conflicts\n",
              std::string(name).c_str(), verdict.c_str(), micros, first,
              static_cast<unsigned long long>(progress.guesses),
              static_cast<unsigned long long>(progress.conflicts));
  std::fflush(stdout);
  return micros;
}

int time_files(std::span<const std::string_view> names) {
  double total = 0;
  double slowest = 0;
  for (const std::string_view name : names) {
    Puzzle puzzle;
    if (!read_puzzle(FileName(name), puzzle)) {
      std::printf("%s: cannot read\n", std::string(name).c_str());
      continue;
    }
    const double micros = time_one(name, puzzle, 1e300);
    total += micros;
    slowest = std::max(slowest, micros);
  }
  std::printf("total %.0f us, slowest %.0f us\n", total, slowest);
  return 0;
}

int time_random(std::uint64_t columns, std::uint64_t rows, std::uint64_t per_mille,
                std::uint64_t first_seed, std::uint64_t count, double seconds_allowed) {
  if (columns > kv::kMaxColumns || rows > kv::kMaxRows || per_mille > 1000) return 2;
  double total = 0;
  double slowest = 0;
  for (std::uint64_t seed = first_seed; seed < first_seed + count; ++seed) {
    const Puzzle puzzle = kv::test_kit::random_puzzle(seed, static_cast<std::uint8_t>(columns),
                                                      static_cast<std::uint8_t>(rows),
                                                      static_cast<unsigned>(per_mille))
                              .puzzle;
    const double micros = time_one("seed " + std::to_string(seed), puzzle, seconds_allowed);
    total += micros;
    slowest = std::max(slowest, micros);
  }
  std::printf("total %.0f us, slowest %.0f us\n", total, slowest);
  return 0;
}

int write_mk(const FileName& puzzle_name, const FileName& mk_name) {
  Puzzle puzzle;
  if (!read_puzzle(puzzle_name, puzzle)) return 1;
  std::string text = std::to_string(puzzle.rows) + ' ' + std::to_string(puzzle.columns) + '\n';
  auto add_line = [&text](std::span<const std::uint8_t> numbers) {
    std::string line;
    for (const std::uint8_t number : numbers) {
      if (number == 0) continue;
      if (!line.empty()) line += ' ';
      line += std::to_string(number);
    }
    text += (line.empty() ? "0" : line) + '\n';
  };
  for (unsigned r = 0; r < puzzle.rows; ++r) add_line(puzzle.row_clues[r].numbers());
  text += "#\n";
  for (unsigned c = 0; c < puzzle.columns; ++c) add_line(puzzle.column_clues[c].numbers());
  kv::platform::OutputFile out;
  if (!out.create(mk_name)) return 1;
  const bool written = out.write(text);
  return out.close() && written ? 0 : 1;
}

int write_cnf(const FileName& puzzle_name, const FileName& cnf_name) {
  Puzzle puzzle;
  if (!read_puzzle(puzzle_name, puzzle)) return 1;
  const unsigned columns = puzzle.columns;
  Cnf cnf(columns * puzzle.rows);
  for (unsigned r = 0; r < puzzle.rows; ++r) {
    encode_line(
        puzzle.row_clues[r], columns,
        [&](int i) { return static_cast<int>(r * columns + static_cast<unsigned>(i) + 1); }, cnf);
  }
  for (unsigned c = 0; c < columns; ++c) {
    encode_line(
        puzzle.column_clues[c], puzzle.rows,
        [&](int i) { return static_cast<int>(static_cast<unsigned>(i) * columns + c + 1); }, cnf);
  }
  kv::platform::OutputFile out;
  if (!out.create(cnf_name)) return 1;
  const bool written = out.write(cnf.text());
  return out.close() && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::array<std::uint64_t, 4> numbers{};
  if (args.size() == 6 && args[0] == "random" && parse(args[1], numbers[0]) &&
      parse(args[2], numbers[1]) && parse(args[3], numbers[2]) && parse(args[4], numbers[3])) {
    return write_random(numbers[0], numbers[1], numbers[2], numbers[3], FileName(args[5]));
  }
  if (args.size() == 5 && args[0] == "hard" && parse(args[1], numbers[0]) &&
      parse(args[2], numbers[1]) && parse(args[3], numbers[2])) {
    return write_hard(numbers[0], numbers[1], numbers[2], args[4]);
  }
  if (args.size() == 4 && args[0] == "tournament" && parse(args[1], numbers[0]) &&
      parse(args[2], numbers[1])) {
    return write_tournament(numbers[0], numbers[1], args[3]);
  }
  if (args.size() == 5 && args[0] == "family" && parse(args[2], numbers[0]) &&
      parse(args[3], numbers[1])) {
    return write_family(args[1], numbers[0], numbers[1], FileName(args[4]));
  }
  if (args.size() == 3 && args[0] == "cnf") return write_cnf(FileName(args[1]), FileName(args[2]));
  if (args.size() == 3 && args[0] == "mk") return write_mk(FileName(args[1]), FileName(args[2]));
  if (args.size() >= 2 && args[0] == "time") return time_files(std::span(args).subspan(1));
  std::array<std::uint64_t, 6> limits{};
  if (args.size() == 7 && args[0] == "time-random" && parse(args[1], limits[0]) &&
      parse(args[2], limits[1]) && parse(args[3], limits[2]) && parse(args[4], limits[3]) &&
      parse(args[5], limits[4]) && parse(args[6], limits[5])) {
    return time_random(limits[0], limits[1], limits[2], limits[3], limits[4],
                       static_cast<double>(limits[5]));
  }
  std::fputs(
      "usage: kv_bench_puzzles random SEED COLUMNS ROWS PER_MILLE FILE\n"
      "       kv_bench_puzzles tournament FIRST COUNT PREFIX\n"
      "       kv_bench_puzzles hard COUNT TRIES MAX_WORK PREFIX\n"
      "       kv_bench_puzzles family NAME COLUMNS ROWS FILE\n"
      "       kv_bench_puzzles cnf PUZZLE FILE\n"
      "       kv_bench_puzzles mk PUZZLE FILE\n"
      "       kv_bench_puzzles time PUZZLE...\n"
      "       kv_bench_puzzles time-random COLUMNS ROWS PER_MILLE FIRST_SEED COUNT SECONDS\n",
      stderr);
  return 2;
}
