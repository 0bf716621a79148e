// Witnesses of open cells found cheaply, beside the questions of kv_hint's open cells (hint.h).
//
// From a known solution S, every cell outside a band of rows and columns through a cell thought
// fixed is held as in S, the cell is demanded the other way, and a solver of its own searches that
// small problem within a budget of work. A solution found there is a solution of the puzzle
// (checked against the clues), and every cell where it differs from the first solution is open.
// A failure proves nothing: the cell is left to the questions, which still end with a proved none.
// Budgets are in units of work, never time, and the tries of a round are independent of each other
// and taken in the cells' order, however many solvers run them side by side, so the same answers
// of the questions lead to the same cells taken out. What they cost and save is in
// solve/NOTES.md (witnesses of open cells).
#ifndef KELVO_HINT_WITNESS_H_
#define KELVO_HINT_WITNESS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "puzzle/puzzle_format.h"
#include "solve/grid.h"
#include "solve/portfolio.h"
#include "solve/solver.h"

namespace kv::hint {

// Tried once no more than `below` cells are thought fixed, after every answer: each such cell from
// the newest solution known and then from `others` more, newest first, band rows and columns on
// either side of it left free, each try within `budget` units (a unit is about one line solved).
struct WitnessSettings {
  unsigned below = 500;
  unsigned band = 3;
  std::uint64_t budget = 8192;
  unsigned others = 0;
};

// The known solutions that the tries start from; and the most tries in a round.
inline constexpr std::size_t kMaxWitnessStarts = 256;
inline constexpr std::size_t kMaxWitnessTries = 512;

class WitnessSearch {
 public:
  // `solver` runs the tries; when null, allow_solvers()'s `make` makes it the first time a round
  // needs it, so that a program whose puzzle needs no tries makes no solver for them (making one
  // writes some of its pages). constexpr, so that one in static storage is made by the loader.
  constexpr explicit WitnessSearch(solve::Solver* solver) : solvers_{solver} {}

  // Allows `count` solvers in all (at most solve::kMaxSearches), run by `side_by_side`, those not
  // given made by `make` the first time a round needs them.
  void allow_solvers(std::uint32_t count, solve::Portfolio::MakeSolver make,
                     solve::SideBySide& side_by_side);
  void set_settings(const WitnessSettings& settings) { settings_ = settings; }
  // Starts over on `puzzle`, whose first solution is `first`.
  void start(const Puzzle& puzzle, const solve::Grid& first);
  // Another solution of the puzzle to start tries from.
  void add_solution(const solve::Grid& solution);
  // When a solution to start from came since the last time: tries the cells of `fixed` (those
  // thought fixed), and takes out of it the cells where a witness differs from the first
  // solution; each witness is a solution to start from too. True when it took out any.
  bool take_out(solve::Grid& fixed);
  // The witnesses the last take_out() found, for the searches that ask the questions.
  std::span<const solve::Grid> found() const {
    return std::span(starts_).subspan(found_from_, start_count_ - found_from_);
  }
  std::uint64_t tries() const { return tries_; }

 private:
  struct Try {
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    bool found = false;
    solve::Grid witness;
  };

  static void run_tries(void* self, std::uint32_t lane);
  bool try_cell(solve::Solver& solver, Try& cell) const;
  bool round(solve::Grid& fixed, const solve::Grid& from);

  std::array<solve::Solver*, solve::kMaxSearches> solvers_{};
  std::uint32_t solver_count_ = 1;
  std::uint32_t lanes_ = 1;  // the solvers of the round under way
  solve::Portfolio::MakeSolver make_solver_ = nullptr;
  solve::SideBySide* side_by_side_ = nullptr;
  WitnessSettings settings_;
  Puzzle puzzle_;
  solve::Grid first_;
  solve::Grid from_;  // the start of the round's tries
  std::array<Try, kMaxWitnessTries> tries_of_round_{};
  std::size_t try_count_ = 0;
  std::array<solve::Grid, kMaxWitnessStarts> starts_{};
  std::size_t start_count_ = 0;
  std::size_t next_start_ = 0;  // the first known solution not yet tried from
  std::size_t found_from_ = 0;
  std::uint64_t tries_ = 0;
};

}  // namespace kv::hint

#endif  // KELVO_HINT_WITNESS_H_
