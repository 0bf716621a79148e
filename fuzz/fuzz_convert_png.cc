// Fuzz target: any bytes as a PNG image (.png) through kv_convert's reader; fuzz_convert.h says
// what must hold, and so does this:
// - the picture does not depend on what the decoder's tables held: read again after they were
//   filled with one byte and then with another, it is the same result and the same document;
// - the cells against the decoded pixels, plainly: the image is whole blocks of one size, every
//   pixel of a block of one colour and filled as its cell is, and no larger blocks would do;
// - scaled to a size of cells taken from the input, every cell against its dark area counted
//   subpixel by subpixel (for images small enough to count so).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_convert.h"

namespace kv::fuzz {
namespace {

using convert::DecodedPixels;
using convert::FileKind;
using convert::ReadOutcome;
using convert::ReadResult;

// Whether the image is made of k x k blocks of one colour each.
bool uniform_blocks(const DecodedPixels& image, std::size_t k) {
  for (std::size_t y = 0; y < image.height; ++y) {
    for (std::size_t x = 0; x < image.width; ++x) {
      const std::uint32_t corner = image.pixels[(y - y % k) * image.width + (x - x % k)];
      if (!convert::png_pixels_same(image.pixels[y * image.width + x], corner)) return false;
    }
  }
  return true;
}

void check_blocks(const convert::Document& document) {
  const DecodedPixels image = convert::last_decoded_png();
  const std::size_t columns = document.puzzle.columns;
  const std::size_t rows = document.puzzle.rows;
  KV_FUZZ_CHECK(image.width > 0 && image.width % columns == 0);
  const std::size_t block = image.width / columns;
  KV_FUZZ_CHECK(image.height == rows * block);
  for (std::size_t y = 0; y < image.height; ++y) {
    for (std::size_t x = 0; x < image.width; ++x) {
      KV_FUZZ_CHECK(convert::png_pixel_filled(image.pixels[y * image.width + x]) ==
                    document.grids[0].filled(y / block, x / block));
    }
  }
  KV_FUZZ_CHECK(uniform_blocks(image, block));
  if (image.width * image.height > 256 * 256) return;
  for (std::size_t k = block + 1; k <= std::min(image.width, image.height); ++k) {
    if (image.width % k != 0 || image.height % k != 0) continue;
    if (image.width / k > kMaxColumns || image.height / k > kMaxRows) continue;
    KV_FUZZ_CHECK(!uniform_blocks(image, k));
  }
}

void check_scaled(const std::uint8_t* data, std::size_t size) {
  const convert::CellSize cells{static_cast<std::uint8_t>(1 + data[0] % kMaxColumns),
                                static_cast<std::uint8_t>(1 + data[size - 1] % kMaxRows)};
  const ReadResult scaled = read_into(FileKind::kPng, {reinterpret_cast<const char*>(data), size},
                                      ReadStatus::kEnd, size + 1, g_first, cells);
  if (scaled.outcome != ReadOutcome::kRead) return;
  const DecodedPixels image = convert::last_decoded_png();
  KV_FUZZ_CHECK(g_first.puzzle.columns == cells.columns && g_first.puzzle.rows == cells.rows);
  if (image.width * image.height * cells.columns * cells.rows > 4'000'000) return;
  for (std::size_t r = 0; r < cells.rows; ++r) {
    for (std::size_t c = 0; c < cells.columns; ++c) {
      // The cell spans [c * width, (c + 1) * width) subpixels of 1 / columns pixel across.
      std::size_t dark = 0;
      for (std::size_t v = r * image.height; v < (r + 1) * image.height; ++v) {
        for (std::size_t u = c * image.width; u < (c + 1) * image.width; ++u) {
          dark += convert::png_pixel_filled(
              image.pixels[(v / cells.rows) * image.width + u / cells.columns]);
        }
      }
      KV_FUZZ_CHECK(g_first.grids[0].filled(r, c) == (2 * dark >= image.width * image.height));
    }
  }
}

}  // namespace
}  // namespace kv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  check_reader(kv::convert::FileKind::kPng, data, size);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Read once, so that filling the tables covers this image; then twice over other bytes.
  read_into(kv::convert::FileKind::kPng, bytes, kv::ReadStatus::kEnd, size + 1, g_first);
  kv::convert::fill_png_work_memory(0x00);
  const auto over_zeros =
      read_into(kv::convert::FileKind::kPng, bytes, kv::ReadStatus::kEnd, size + 1, g_first);
  kv::convert::fill_png_work_memory(0xA5);
  const auto over_other =
      read_into(kv::convert::FileKind::kPng, bytes, kv::ReadStatus::kEnd, size + 1, g_second);
  KV_FUZZ_CHECK(over_zeros == over_other);
  if (over_other.outcome != kv::convert::ReadOutcome::kRead) return 0;
  KV_FUZZ_CHECK(puzzle_file_bytes(g_first) == puzzle_file_bytes(g_second));
  check_blocks(g_second);
  check_scaled(data, size);
  return 0;
}
