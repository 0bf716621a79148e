// The worked example, examples/kelvo.anl and its listing examples/kelvo.tx1, in the pieces that
// tests take apart, and the helpers that make faulty files out of good ones: a byte set to
// another value (a size or count past its limit), a file cut at a length (one that ends early).
// tests/programs/driver.sh reads the same example from the files themselves.
#ifndef KELVO_TESTS_SUPPORT_WORKED_EXAMPLE_H_
#define KELVO_TESTS_SUPPORT_WORKED_EXAMPLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "puzzle/puzzle_format.h"

namespace kv::test_kit {

// A string of the bytes `list` names, for files that are mostly control bytes and NULs.
inline std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

// `text`, `count` times over.
inline std::string repeat(std::size_t count, std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

// `file` with its byte at `at` set to `value`.
inline std::string with_byte(std::string file, std::size_t at, std::uint8_t value) {
  file.at(at) = static_cast<char>(value);
  return file;
}

// The first `size` bytes of `file`, which must have at least that many.
inline std::string cut_at(const std::string& file, std::size_t size) {
  if (size > file.size()) throw std::out_of_range("cut_at past the end of the file");
  return file.substr(0, size);
}

// The listing's symbols, spelled out here rather than taken from puzzle/listing.h, so that a wrong
// byte there shows.
inline const std::string kWhite = "\x81\xa0";  // white square: a cell of a picture area
inline const std::string kBlack = "\x81\xa1";  // black square: a filled cell
inline const std::string kDot = "\x81\x45";    // middle dot: an empty cell
inline const std::string kSeparator = "\xa5";  // halfwidth middle dot between row clues

// The 4 x 3 puzzle: rows 2 1 / 1 / 1 2, columns 3 / 1 / 1 / 1 1, and the one cell grid that
// solves it, its cells row by row ('#' filled).
inline constexpr std::array<std::string_view, 3> kWorkedCells = {"##.#", "#...", "#.##"};

// W, H and the clue lists: the file without its cell grid, and what kv_make writes.
inline const std::string kWorkedClues =
    bytes({4, 3, 2, 2, 1, 1, 1, 2, 1, 2, 1, 3, 1, 1, 1, 1, 2, 1, 1});
// The cell grid: one byte for each row, column 1 in the high bit.
inline const std::string kWorkedGrid = "\xd0\x80\xb0";
inline const std::string kWorkedFile = kWorkedClues + kWorkedGrid;

// The listing's size line, row lines, column clue lines and the empty line behind them.
inline const std::string kWorkedClueSections =
    "[4x3]\r\n" + repeat(4, kWhite) + " 2" + kSeparator + "1\r\n" + repeat(4, kWhite) + " 1\r\n" +
    repeat(4, kWhite) + " 1" + kSeparator + "2\r\n 3 1 1 1\r\n       1\r\n\r\n";
// The grid block of the cell grid, the empty line behind it included.
inline const std::string kWorkedGridBlock = kBlack + kBlack + kDot + kBlack + "\r\n" + kBlack +
                                            kDot + kDot + kDot + "\r\n" + kBlack + kDot + kBlack +
                                            kBlack + "\r\n\r\n";
inline const std::string kWorkedListing = kWorkedClueSections + kWorkedGridBlock;

// The puzzle in the tables, as read from kWorkedClues.
inline Puzzle worked_puzzle() {
  Puzzle puzzle;
  puzzle.columns = 4;
  puzzle.rows = 3;
  puzzle.row_clues[0] = {2, {2, 1}};
  puzzle.row_clues[1] = {1, {1}};
  puzzle.row_clues[2] = {2, {1, 2}};
  puzzle.column_clues[0] = {1, {3}};
  puzzle.column_clues[1] = {1, {1}};
  puzzle.column_clues[2] = {1, {1}};
  puzzle.column_clues[3] = {2, {1, 1}};
  return puzzle;
}

}  // namespace kv::test_kit

#endif  // KELVO_TESTS_SUPPORT_WORKED_EXAMPLE_H_
