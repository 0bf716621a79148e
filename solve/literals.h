// The search's literals over the cells (cell = row * columns + column): literal 2 * cell says
// "filled", 2 * cell + 1 "empty"; and the values a cell takes.
#ifndef KELVO_SOLVE_LITERALS_H_
#define KELVO_SOLVE_LITERALS_H_

#include <cstdint>

namespace kv::solve {

inline constexpr std::uint8_t kFilled = 1;
inline constexpr std::uint8_t kEmpty = 2;

constexpr std::uint32_t literal_of(std::uint32_t cell, bool filled) { return 2 * cell + !filled; }
constexpr std::uint32_t cell_of(std::uint32_t literal) { return literal >> 1; }
constexpr std::uint32_t negation_of(std::uint32_t literal) { return literal ^ 1; }
constexpr bool says_filled(std::uint32_t literal) { return (literal & 1) == 0; }
// The value a literal gives its cell when it is true.
constexpr std::uint8_t value_said_by(std::uint32_t literal) {
  return says_filled(literal) ? kFilled : kEmpty;
}

}  // namespace kv::solve

#endif  // KELVO_SOLVE_LITERALS_H_
