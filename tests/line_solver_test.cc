#include "solve/line_solver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "solve/plain_line_solver.h"
#include "tests/support/random_puzzle.h"
#include "tests/support/reference_solver.h"

namespace kv::solve {
namespace {

// A line written as text: '#' filled, '.' empty, '?' unknown.
LineCells cells_of(const std::string& text) {
  LineCells cells;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#') cells.filled |= std::uint64_t{1} << i;
    if (text[i] == '.') cells.empty |= std::uint64_t{1} << i;
  }
  return cells;
}

std::string text_of(LineCells cells, std::size_t length) {
  std::string text(length, '?');
  for (std::size_t i = 0; i < length; ++i) {
    if ((cells.filled >> i) & 1) text[i] = '#';
    if ((cells.empty >> i) & 1) text[i] = '.';
  }
  return text;
}

using test_kit::runs_of;

// What the plain line solver settles, as text ("X" when no placement agrees).
std::string plain_text(const std::vector<std::uint8_t>& blocks, LineCells known, unsigned length) {
  std::vector<std::uint8_t> cells(length, kPlainUnknown);
  for (unsigned i = 0; i < length; ++i) {
    if ((known.filled >> i) & 1) cells[i] = kPlainFilled;
    if ((known.empty >> i) & 1) cells[i] = kPlainEmpty;
  }
  if (!plain_settle_line(blocks, cells)) return "X";
  std::string text(length, '?');
  for (unsigned i = 0; i < length; ++i) {
    if (cells[i] == kPlainFilled) text[i] = '#';
    if (cells[i] == kPlainEmpty) text[i] = '.';
  }
  return text;
}

// The fills of a line of `length` cells that make `blocks`, among those that agree with `known`.
std::vector<std::uint64_t> fills_making(const std::vector<std::uint8_t>& blocks, unsigned length,
                                        LineCells known = {}) {
  std::vector<std::uint64_t> fills;
  for (std::uint64_t fill = 0; fill < (std::uint64_t{1} << length); ++fill) {
    if ((fill & known.empty) != 0 || (fill & known.filled) != known.filled) continue;
    if (runs_of(fill, length) == blocks) fills.push_back(fill);
  }
  return fills;
}

// What every one of `fills` (those of a line that make its clues) that agrees with `known` has in
// common; false when there is no such fill.
bool enumerate_line(const std::vector<std::uint64_t>& fills, unsigned length, LineCells known,
                    LineCells& settled) {
  const std::uint64_t line = (std::uint64_t{1} << length) - 1;
  std::uint64_t always_filled = line;
  std::uint64_t always_empty = line;
  bool any = false;
  for (const std::uint64_t fill : fills) {
    if ((fill & known.empty) != 0 || (fill & known.filled) != known.filled) continue;
    any = true;
    always_filled &= fill;
    always_empty &= ~fill;
  }
  settled = {always_filled, always_empty & line};
  return any;
}

TEST(LineSolver, TableOfLines) {
  struct Case {
    std::vector<std::uint8_t> blocks;
    std::string known;
    std::string settled;  // "X" when no placement agrees
  };
  const std::vector<Case> cases = {
      {{1, 1}, "???", "#.#"},          // the gap between blocks is settled too
      {{3}, "?????", "??#??"},         // overlap
      {{}, "????", "...."},            // no block: all empty
      {{2}, "#???", "##.."},           // a block at the edge
      {{1, 1}, "?#??", ".#.#"},        // the first block cannot start at 0
      {{2, 1}, "??.?#??", "??.?#.?"},  // two placements agree on cell 5
      {{1, 2}, "????.#?", "????.##"},  // only the last block reaches the filled cell
      {{2}, "#.??", "X"},              // the block is cut short
      {{4}, "???", "X"},               // too long
      {{1}, "#??#", "X"},              // two filled cells, one block of 1
      {{}, "", ""},                    // a line of no cells
      {{1}, "", "X"},
      {{22, 21}, std::string(44, '?'), std::string(22, '#') + "." + std::string(21, '#')},
      {{44}, std::string(43, '?') + ".", "X"},
  };
  for (const Case& c : cases) {
    LineCells settled;
    const auto length = static_cast<unsigned>(c.known.size());
    const bool placed = solve_line(c.blocks, length, cells_of(c.known), settled);
    EXPECT_EQ(placed ? text_of(settled, length) : "X", c.settled) << c.known;
  }
}

// Every clue list that a line up to 8 cells can have, with every state of its cells known so far
// (filled, empty or unknown), against the enumeration of all fills.
TEST(LineSolver, AgreesWithEnumerationOnEveryShortLine) {
  for (unsigned length = 0; length <= 8; ++length) {
    const std::uint64_t line = (std::uint64_t{1} << length) - 1;
    for (std::uint64_t made = 0; made <= line; ++made) {
      const std::vector<std::uint8_t> blocks = runs_of(made, length);
      // Each clue list once: from its leftmost fill, where every gap is one cell and the rest
      // trails behind.
      std::uint64_t leftmost = 0;
      unsigned at = 0;
      for (const std::uint8_t block : blocks) {
        leftmost |= ((std::uint64_t{1} << block) - 1) << at;
        at += block + 1;
      }
      if (made != leftmost) continue;
      const std::vector<std::uint64_t> fills = fills_making(blocks, length);
      for (std::uint64_t known_mask = 0; known_mask <= line; ++known_mask) {
        for (std::uint64_t filled = known_mask;; filled = (filled - 1) & known_mask) {
          const LineCells known{filled, known_mask & ~filled};
          LineCells expected;
          LineCells got;
          const bool expected_placed = enumerate_line(fills, length, known, expected);
          ASSERT_EQ(solve_line(blocks, length, known, got), expected_placed)
              << length << " " << made << " " << text_of(known, length);
          ASSERT_EQ(line_fits(blocks, length, known), expected_placed) << text_of(known, length);
          if (expected_placed) {
            ASSERT_EQ(text_of(got, length), text_of(expected, length)) << text_of(known, length);
          }
          // The plain line solver that checks the solver's proofs, held to the same.
          ASSERT_EQ(plain_text(blocks, known, length),
                    expected_placed ? text_of(expected, length) : "X")
              << text_of(known, length);
          if (filled == 0) break;
        }
      }
    }
  }
}

// Longer lines, up to the longest, with clue lists that do and do not come from a fill, against
// the enumeration where it is quick (up to 18 cells).
TEST(LineSolver, AgreesWithEnumerationOnGeneratedLines) {
  test_kit::RandomBits bits(12);
  for (int round = 0; round < 300; ++round) {
    const auto length = static_cast<unsigned>(9 + bits.next() % 10);
    const std::uint64_t line = (std::uint64_t{1} << length) - 1;
    const std::uint64_t made = bits.next() & line;
    std::vector<std::uint8_t> blocks = runs_of(made, length);
    if (round % 4 == 0 && !blocks.empty()) ++blocks[bits.next() % blocks.size()];
    // Known cells: some of the made fill's, and now and then one that goes against it.
    const std::uint64_t known_mask = bits.next() & bits.next() & line;
    LineCells known{made & known_mask, ~made & known_mask};
    if (round % 3 == 0) known.filled ^= (std::uint64_t{1} << (bits.next() % length)) & ~known.empty;
    LineCells expected;
    LineCells got;
    const bool expected_placed =
        enumerate_line(fills_making(blocks, length, known), length, known, expected);
    ASSERT_EQ(solve_line(blocks, length, known, got), expected_placed) << text_of(known, length);
    ASSERT_EQ(line_fits(blocks, length, known), expected_placed) << text_of(known, length);
    if (expected_placed) {
      ASSERT_EQ(text_of(got, length), text_of(expected, length)) << text_of(known, length);
    }
    ASSERT_EQ(plain_text(blocks, known, length), expected_placed ? text_of(expected, length) : "X")
        << text_of(known, length);
  }
}

// Lines too long to enumerate, up to the longest, against the plain line solver: blocks near
// either end and a known cell far from the blocks all reach across the whole line.
TEST(LineSolver, AgreesWithThePlainSolverOnLongLines) {
  test_kit::RandomBits bits(44);
  for (int round = 0; round < 20000; ++round) {
    const auto length = static_cast<unsigned>(19 + bits.next() % (kMaxLineLength - 18));
    const std::uint64_t line = (std::uint64_t{1} << length) - 1;
    const unsigned density = 100 + static_cast<unsigned>(bits.next() % 800);
    std::uint64_t made = 0;
    for (unsigned i = 0; i < length; ++i) made |= std::uint64_t{bits.chance(density)} << i;
    std::vector<std::uint8_t> blocks = runs_of(made, length);
    if (round % 4 == 0 && !blocks.empty()) ++blocks[bits.next() % blocks.size()];
    const unsigned known_share = static_cast<unsigned>(bits.next() % 1000);
    std::uint64_t known_mask = 0;
    for (unsigned i = 0; i < length; ++i)
      known_mask |= std::uint64_t{bits.chance(known_share)} << i;
    LineCells known{made & known_mask, ~made & known_mask & line};
    if (round % 3 == 0) known.filled ^= (std::uint64_t{1} << (bits.next() % length)) & ~known.empty;
    LineCells got;
    const bool placed = solve_line(blocks, length, known, got);
    ASSERT_EQ(placed ? text_of(got, length) : "X", plain_text(blocks, known, length))
        << text_of(known, length);
    ASSERT_EQ(line_fits(blocks, length, known), placed) << text_of(known, length);
  }
}

}  // namespace
}  // namespace kv::solve
