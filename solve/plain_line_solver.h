// A plain line solver, written for clarity, not speed: one cell a byte, and for every block every
// start it may take, with the blocks before it fitted in front and the blocks behind it fitted
// behind. It shares nothing with the solver's bit-parallel line solver (line_solver.h), so that
// each can be held against the other: the checked build's checker (proof_check.cc) solves its
// lines with it, and so do the test kit's references (tests/support/medium_reference.h). It works
// on lines of any length the puzzles have (trying every fill of a line does not go past about 20
// cells).
#ifndef KELVO_SOLVE_PLAIN_LINE_SOLVER_H_
#define KELVO_SOLVE_PLAIN_LINE_SOLVER_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace kv::solve {

inline constexpr std::uint8_t kPlainUnknown = 0;
inline constexpr std::uint8_t kPlainFilled = 1;
inline constexpr std::uint8_t kPlainEmpty = 2;
inline constexpr std::size_t kPlainMaxLength = 44;
inline constexpr std::size_t kPlainMaxBlocks = 22;

// Settles `cells` (kPlainUnknown, kPlainFilled or kPlainEmpty each) of a line whose blocks are
// `blocks` (no zeros): every unknown cell that is filled in all placements agreeing with the known
// cells becomes filled, every one empty in all of them empty. False when no placement agrees
// (`cells` is then left as it was).
bool plain_settle_line(std::span<const std::uint8_t> blocks, std::span<std::uint8_t> cells);

}  // namespace kv::solve

#endif  // KELVO_SOLVE_PLAIN_LINE_SOLVER_H_
