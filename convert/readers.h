// kv_convert's readers: one for each kind of file it reads (each in the file named after its
// ending; convert/formats.h chooses one by a file's kind), each over a byte stream read once from
// the front. A reader fills the document only as far as the limits allow, and tells whether the
// file was good.
#ifndef KELVO_CONVERT_READERS_H_
#define KELVO_CONVERT_READERS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "convert/document.h"
#include "convert/picture.h"
#include "platform/stream.h"

namespace kv::convert {

// .anl: the size, the clue lists and every whole cell grid behind them. Bytes behind the clues of
// a puzzle without cells, or a grid cut short, make the file unreadable, as they make kv_show
// fail.
ReadResult read_puzzle_file(Input& file, Document& document);

// .non: the keys width, height, rows, columns and goal; every other line is passed over.
ReadResult read_community_text(Input& file, Document& document);

// The picture readers take one pixel as one cell, unless `size` asks for the picture to be scaled
// to that many cells. A picture over kMaxPicturePixels either way is too large.

// .txt: one line of cells per row.
ReadResult read_picture_text(Input& file, Document& document,
                             std::optional<CellSize> size = std::nullopt);

// .pbm: plain (P1) or raw (P4); 1 is a filled cell.
ReadResult read_bitmap(Input& file, Document& document,
                       std::optional<CellSize> size = std::nullopt);

// .png: a dark, opaque pixel is a filled cell; pixel art scaled up is read one cell per block.
ReadResult read_png(Input& file, Document& document, std::optional<CellSize> size = std::nullopt);

// Makes `document` the picture of `width` x `height` pixels that `dark(x, y)` tells: scaled to
// `size` when one is asked for (the rows following the proportions when not given), else one
// cell a pixel. Too large when the cells would pass the puzzle limits.
template <typename Dark>
ReadResult take_pixels(std::size_t width, std::size_t height, std::optional<CellSize> size,
                       Dark dark, Document& document) {
  Grid grid;
  if (size) {
    if (size->rows == 0) {
      const std::size_t rows = proportional_rows(size->columns, width, height);
      if (rows > kMaxRows) return picture_too_large(width, height);
      size->rows = static_cast<std::uint8_t>(rows);
    }
    scale_picture(width, height, *size, dark, grid);
    take_picture(grid, size->columns, size->rows, document);
    return kReadWhole;
  }
  if (width > kMaxColumns || height > kMaxRows) return picture_too_large(width, height);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) grid.set(y, x, dark(x, y));
  }
  take_picture(grid, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height), document);
  return kReadWhole;
}

// For tests: fills the PNG decoder's working tables (its rows, zlib's memory, and its decoded
// image as far as the last image whose data was begun used it) with `byte`. Read a file, fill,
// read it again, fill with another byte and read it once more: the last two reads must agree, or
// a picture depends on what the tables held before.
void fill_png_work_memory(std::uint8_t byte);

// The last PNG image decoded: its size and its pixels, four bytes each (red, green, blue, alpha,
// the first in the lowest byte), row by row. For tests that check the cells against the pixels.
struct DecodedPixels {
  std::size_t width = 0;
  std::size_t height = 0;
  std::span<const std::uint32_t> pixels;
};
DecodedPixels last_decoded_png();
// Whether a decoded pixel is filled: dark (luminance below half) and not transparent.
bool png_pixel_filled(std::uint32_t pixel);
// Whether two decoded pixels are of one colour: the same four bytes, or both wholly transparent.
bool png_pixels_same(std::uint32_t a, std::uint32_t b);

// The largest k for which the `width` x `height` image is made of k x k blocks of one colour
// each, `same(x1, y1, x2, y2)` telling whether two pixels have one colour. Only k for which the
// blocks make at most kMaxColumns x kMaxRows cells are tried: 0 when none of them fits.
template <typename Same>
std::size_t largest_block(std::size_t width, std::size_t height, Same same) {
  for (std::size_t k = std::min(width, height); k >= 1; --k) {
    if (width % k != 0 || height % k != 0) continue;
    if (width / k > kMaxColumns || height / k > kMaxRows) return 0;
    bool uniform = true;
    for (std::size_t y = 0; y < height && uniform; ++y) {
      const std::size_t top = y - y % k;
      for (std::size_t x = 0; x < width && uniform; ++x) uniform = same(x - x % k, top, x, y);
    }
    if (uniform) return k;
  }
  return 0;
}

}  // namespace kv::convert

#endif  // KELVO_CONVERT_READERS_H_
