// Random puzzles for tests and the benchmark: a grid whose cells are filled with a given density,
// and the clues it makes. The generator is our own, so that a seed gives the same puzzle on every
// host and with every C++ library.
#ifndef KELVO_TESTS_SUPPORT_RANDOM_PUZZLE_H_
#define KELVO_TESTS_SUPPORT_RANDOM_PUZZLE_H_

#include <cstdint>

#include "puzzle/puzzle_format.h"
#include "solve/grid.h"

namespace kv::test_kit {

// SplitMix64: small, fast, and the same sequence everywhere.
class RandomBits {
 public:
  explicit RandomBits(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // True with probability `per_mille` / 1000.
  bool chance(unsigned per_mille) { return next() % 1000 < per_mille; }

 private:
  std::uint64_t state_;
};

struct RandomPuzzle {
  solve::Grid grid;
  Puzzle puzzle;  // the clues of `grid`
};

// A `columns` x `rows` grid with each cell filled with probability `per_mille` / 1000.
inline RandomPuzzle random_puzzle(std::uint64_t seed, std::uint8_t columns, std::uint8_t rows,
                                  unsigned per_mille) {
  RandomBits bits(seed);
  RandomPuzzle made;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) made.grid.set(r, c, bits.chance(per_mille));
  }
  made.puzzle = solve::clues_of(made.grid, columns, rows);
  return made;
}

}  // namespace kv::test_kit

#endif  // KELVO_TESTS_SUPPORT_RANDOM_PUZZLE_H_
