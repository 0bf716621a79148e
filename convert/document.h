// What kv_convert holds between reading FROM and writing TO: a puzzle's size and clues, the cell
// grids that came with it, and its title and author when the file named them, in fixed tables. A
// picture is read as one grid and the clues it makes; a puzzle file keeps all its grids; the
// community format has room for one.
#ifndef KELVO_CONVERT_DOCUMENT_H_
#define KELVO_CONVERT_DOCUMENT_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "puzzle/cell_grid.h"
#include "puzzle/puzzle_format.h"

namespace kv::convert {

// A puzzle file may carry any number of grids; this many are kept, and a file with more is too
// large. kv_solve writes at most two.
inline constexpr std::size_t kMaxKeptGrids = 1024;

// A line of outside text about the puzzle, such as its title, as read: its first kMaxLabelBytes
// bytes, which need not be UTF-8. The sheet shows far fewer characters than this holds, so a
// label cut here is never shown cut in the middle of a character.
inline constexpr std::size_t kMaxLabelBytes = 256;

class Label {
 public:
  void assign(std::string_view text) {
    size_ = std::min(text.size(), bytes_.size());
    std::copy_n(text.begin(), size_, bytes_.begin());
  }
  std::string_view view() const { return {bytes_.data(), size_}; }
  bool empty() const { return size_ == 0; }

 private:
  std::array<char, kMaxLabelBytes> bytes_{};
  std::size_t size_ = 0;
};

struct Document {
  Puzzle puzzle;
  std::size_t grid_count = 0;
  std::array<Grid, kMaxKeptGrids> grids{};
  // Empty when the file named none; only the community format names them.
  Label title;
  Label author;

  std::span<const Grid> kept_grids() const { return std::span(grids).first(grid_count); }
  bool has_picture() const { return grid_count > 0; }
};

enum class ReadOutcome : std::uint8_t {
  kRead,      // the file was read whole and is good
  kTooLarge,  // beyond 40 x 44 cells, a line with more clue numbers than the format holds
  kCantRead,  // a read error, or bytes that are not a file of that kind
  kColours,   // a puzzle with colours
};

struct ReadResult {
  ReadOutcome outcome = ReadOutcome::kRead;
  // For the text kinds, the first line that is wrong, counted from 1; 0 names no line.
  std::size_t line = 0;
  // On that line, the character where reading stopped, counted from 1 (a character of several
  // bytes counts once); 0 names none.
  std::size_t column = 0;
  // For a picture too large, its size in pixels when it is known; 0 x 0 when not.
  std::uint32_t pixel_columns = 0;
  std::uint32_t pixel_rows = 0;

  friend bool operator==(const ReadResult&, const ReadResult&) = default;
};

inline constexpr ReadResult kReadWhole{};
inline constexpr ReadResult read_failure(ReadOutcome outcome, std::size_t line = 0,
                                         std::size_t column = 0) {
  return ReadResult{outcome, line, column};
}
// A picture of `columns` x `rows` pixels (each capped, so that a huge size stays huge) that is
// too large.
inline constexpr ReadResult picture_too_large(std::size_t columns, std::size_t rows) {
  constexpr std::size_t kCap = 0xFFFFFFFF;
  return ReadResult{ReadOutcome::kTooLarge, 0, 0,
                    static_cast<std::uint32_t>(std::min(columns, kCap)),
                    static_cast<std::uint32_t>(std::min(rows, kCap))};
}

}  // namespace kv::convert

#endif  // KELVO_CONVERT_DOCUMENT_H_
