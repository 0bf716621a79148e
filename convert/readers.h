// kv_convert's readers: one for each kind of file it reads, each over a byte stream read once from
// the front. A reader fills the document only as far as the limits allow, and tells whether the
// file was good.
#ifndef KELVO_CONVERT_READERS_H_
#define KELVO_CONVERT_READERS_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "convert/document.h"
#include "convert/kinds.h"
#include "platform/stream.h"

namespace kv::convert {

// .anl: the size, the clue lists and every whole cell grid behind them. Bytes behind the clues of
// a puzzle without cells, or a grid cut short, make the file unreadable, as they make kv_show
// fail.
ReadResult read_puzzle_file(Input& file, Document& document);

// .non: the keys width, height, rows, columns and goal; every other line is passed over.
ReadResult read_community_text(Input& file, Document& document);

// .txt: one line of cells per row.
ReadResult read_picture_text(Input& file, Document& document);

// .pbm: plain (P1) or raw (P4); 1 is a filled cell.
ReadResult read_bitmap(Input& file, Document& document);

// .png: a dark, opaque pixel is a filled cell; pixel art scaled up is read one cell per block.
ReadResult read_png(Input& file, Document& document);

// Reads `file` as a file of `kind`, which is readable.
ReadResult read_document(FileKind kind, Input& file, Document& document);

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
