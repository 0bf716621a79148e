// Pictures of any size and the cells they are scaled to: the number of cells asked for (the SIZE
// of kv_convert's command line), the pixel limit, a table of dark and light pixels for the
// pictures read pixel by pixel, and the scaling itself.
#ifndef KELVO_CONVERT_PICTURE_H_
#define KELVO_CONVERT_PICTURE_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/document.h"
#include "puzzle/cell_grid.h"
#include "puzzle/puzzle_format.h"

namespace kv::convert {

// A picture is read up to this many pixels either way; beyond, it is too large even to scale.
inline constexpr std::size_t kMaxPicturePixels = 4096;

// The cells a picture is to be scaled to. No rows: as many as keep the picture's proportions.
struct CellSize {
  std::uint8_t columns = 0;
  std::uint8_t rows = 0;

  friend bool operator==(const CellSize&, const CellSize&) = default;
};

// `text` as a size of cells: "WxH" or "W", each a decimal number from 1 within the puzzle limits;
// nothing for any other text.
constexpr std::optional<CellSize> parse_cell_size(std::string_view text) {
  const auto number = [](std::string_view digits,
                         std::size_t limit) -> std::optional<std::uint8_t> {
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    std::size_t value = 0;
    for (const char digit : digits) {
      if (digit < '0' || digit > '9') return std::nullopt;
      value = value * 10 + static_cast<std::size_t>(digit - '0');
    }
    if (value == 0 || value > limit) return std::nullopt;
    return static_cast<std::uint8_t>(value);
  };
  const std::size_t times = text.find_first_of("xX");
  const std::optional<std::uint8_t> columns = number(text.substr(0, times), kMaxColumns);
  if (!columns) return std::nullopt;
  if (times == std::string_view::npos) return CellSize{*columns, 0};
  const std::optional<std::uint8_t> rows = number(text.substr(times + 1), kMaxRows);
  if (!rows) return std::nullopt;
  return CellSize{*columns, *rows};
}

// The rows that `columns` cells across give a picture of `width` x `height` pixels, keeping its
// proportions: rounded to the nearest (a half up), at least 1. May pass the puzzle limit.
constexpr std::size_t proportional_rows(std::size_t columns, std::size_t width,
                                        std::size_t height) {
  return std::max<std::size_t>(1, (2 * columns * height + width) / (2 * width));
}

// The largest size of cells within the puzzle limits that keeps the proportions of a picture of
// `width` x `height` pixels, to suggest when it is too large.
constexpr CellSize fitting_cells(std::size_t width, std::size_t height) {
  if (width * kMaxRows >= height * kMaxColumns) {
    return {static_cast<std::uint8_t>(kMaxColumns),
            static_cast<std::uint8_t>(proportional_rows(kMaxColumns, width, height))};
  }
  const std::size_t columns =
      std::max<std::size_t>(1, (2 * kMaxRows * width + height) / (2 * height));
  return {static_cast<std::uint8_t>(columns), static_cast<std::uint8_t>(kMaxRows)};
}

// Scales a picture of `width` x `height` pixels, `dark(x, y)` telling whether a pixel is dark, to
// `size` cells (both given) into `grid`: a cell is filled when at least half of the area it
// covers is dark. The coordinates are counted in units of 1 / size.columns pixel across and of
// 1 / size.rows pixel down, in which every pixel's and every cell's edges are whole numbers: the
// pixel x spans [x * columns, (x + 1) * columns), the cell c spans [c * width, (c + 1) * width),
// and the area of every cell is width * height such units.
template <typename Dark>
void scale_picture(std::size_t width, std::size_t height, CellSize size, Dark dark, Grid& grid) {
  const std::size_t columns = size.columns;
  const std::size_t rows = size.rows;
  // The dark area of each cell so far, and of the current pixel row within each cell column.
  std::array<std::uint64_t, kMaxColumns * kMaxRows> dark_area{};
  std::array<std::uint64_t, kMaxColumns> row_dark{};
  const auto overlap = [](std::size_t a_begin, std::size_t a_end, std::size_t b_begin,
                          std::size_t b_end) -> std::uint64_t {
    const std::size_t begin = std::max(a_begin, b_begin);
    const std::size_t end = std::min(a_end, b_end);
    return end > begin ? end - begin : 0;
  };
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t c = 0; c < columns; ++c) {
      row_dark[c] = 0;
      const std::size_t first = c * width / columns;
      const std::size_t last = ((c + 1) * width + columns - 1) / columns;  // past the end
      for (std::size_t x = first; x < last; ++x) {
        if (dark(x, y))
          row_dark[c] += overlap(x * columns, (x + 1) * columns, c * width, (c + 1) * width);
      }
    }
    const std::size_t first_row = y * rows / height;
    const std::size_t last_row = ((y + 1) * rows + height - 1) / height;  // past the end
    for (std::size_t r = first_row; r < last_row; ++r) {
      const std::uint64_t share = overlap(y * rows, (y + 1) * rows, r * height, (r + 1) * height);
      for (std::size_t c = 0; c < columns; ++c)
        dark_area[r * kMaxColumns + c] += row_dark[c] * share;
    }
  }
  const std::uint64_t cell_area = std::uint64_t{width} * height;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c)
      grid.set(r, c, 2 * dark_area[r * kMaxColumns + c] >= cell_area);
  }
}

// A picture read pixel by pixel before it is scaled or taken as cells: dark or light for each of
// up to kMaxPicturePixels x kMaxPicturePixels pixels, a bit each (2 MiB), in one fixed table.
class PixelBits {
 public:
  void clear_row(std::size_t y) {
    std::fill_n(bits_.begin() + static_cast<std::ptrdiff_t>(y * kWordsPerRow), kWordsPerRow, 0);
  }
  void set(std::size_t x, std::size_t y, bool dark) {
    std::uint64_t& word = bits_[y * kWordsPerRow + x / 64];
    const std::uint64_t bit = std::uint64_t{1} << (x % 64);
    word = dark ? (word | bit) : (word & ~bit);
  }
  bool dark(std::size_t x, std::size_t y) const {
    return (bits_[y * kWordsPerRow + x / 64] >> (x % 64)) & 1;
  }

 private:
  static constexpr std::size_t kWordsPerRow = kMaxPicturePixels / 64;
  std::array<std::uint64_t, kWordsPerRow * kMaxPicturePixels> bits_;
};

// The table that the readers of the pictures in text and netpbm form (convert/txt.cc,
// convert/pbm.cc) read their pixels into: one for both, as a file is read one at a time.
PixelBits& picture_pixels();
bool picture_pixel_dark(std::size_t x, std::size_t y);

// Makes `document` the picture `grid` of `columns` x `rows` cells: the grid and its clues.
void take_picture(const Grid& grid, std::uint8_t columns, std::uint8_t rows, Document& document);

}  // namespace kv::convert

#endif  // KELVO_CONVERT_PICTURE_H_
