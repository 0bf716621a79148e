// The plain reference that the solver's tests hold a line against: the runs of filled cells in a
// line given as a word of bits, cell i in bit i.
#ifndef KELVO_TESTS_SUPPORT_LINE_RUNS_H_
#define KELVO_TESTS_SUPPORT_LINE_RUNS_H_

#include <cstdint>
#include <vector>

namespace kv::puzzle_testing {

inline std::vector<std::uint8_t> runs_of(std::uint64_t fill, unsigned length) {
  std::vector<std::uint8_t> runs;
  std::uint8_t run = 0;
  for (unsigned i = 0; i <= length; ++i) {
    if (i < length && ((fill >> i) & 1)) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  return runs;
}

}  // namespace kv::puzzle_testing

#endif  // KELVO_TESTS_SUPPORT_LINE_RUNS_H_
