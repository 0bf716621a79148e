// Fuzz target: any bytes as a PNG image (.png) through kv_convert's reader; fuzz_convert.h says
// what must hold, and so does this:
// - the picture does not depend on what the decoder's tables held: read again after they were
//   filled with one byte and then with another, it is the same result and the same document;
// - the cells against the decoded pixels, plainly: the image is whole blocks of one size, every
//   pixel of a block of one colour and filled as its cell is, and no larger blocks would do;
// - scaled to a size of cells taken from the input, every cell against its dark area counted
//   subpixel by subpixel (for images small enough to count so);
// - a file read is plainly valid: every chunk up to IEND has its right CRC, and the image data is
//   one zlib stream that inflates, its Adler-32 right, to exactly the bytes that the header's
//   size needs, checked here apart from the reader.
#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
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

std::uint32_t big_endian_32(std::string_view bytes, std::size_t at) {
  return (std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8) |
         std::uint32_t{static_cast<std::uint8_t>(bytes[at + 3])};
}

// The bytes of filtered image data that a header asks for: each pass's rows (one pass unless
// interlaced), each a filter byte and its packed samples. The passes are written out here again,
// apart from the reader's own table (kAdam7 in convert/png.cc), so that a wrong entry there cannot
// pass this check too.
std::size_t image_data_bytes(std::size_t width, std::size_t height, std::size_t bits_per_pixel,
                             bool interlaced) {
  struct Pass {
    std::size_t x0, y0, dx, dy;
  };
  const std::array<Pass, 7> adam7 = {{{0, 0, 8, 8},
                                      {4, 0, 8, 8},
                                      {0, 4, 4, 8},
                                      {2, 0, 4, 4},
                                      {0, 2, 2, 4},
                                      {1, 0, 2, 2},
                                      {0, 1, 1, 2}}};
  std::size_t bytes = 0;
  for (const Pass& pass : adam7) {
    const Pass p = interlaced ? pass : Pass{0, 0, 1, 1};
    const std::size_t columns = width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0;
    const std::size_t rows = height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0;
    if (columns > 0) bytes += rows * (1 + (columns * bits_per_pixel + 7) / 8);
    if (!interlaced) break;
  }
  return bytes;
}

bool plainly_valid(std::string_view file) {
  if (file.size() < 8 + 25 || file.substr(0, 8) != "\x89PNG\r\n\x1A\n") return false;
  std::string data;
  std::size_t expected = 0;
  for (std::size_t at = 8;;) {
    if (file.size() - at < 12) return false;
    const std::size_t length = big_endian_32(file, at);
    if (length > file.size() - at - 12) return false;
    const std::string_view typed = file.substr(at + 4, 4 + length);
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    if (crc != big_endian_32(file, at + 8 + length)) return false;
    const std::string_view type = typed.substr(0, 4);
    if (at == 8) {
      if (type != "IHDR" || length != 13) return false;
      const std::size_t colour = static_cast<std::uint8_t>(file[at + 17]);
      const std::size_t samples = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
      expected =
          image_data_bytes(big_endian_32(file, at + 8), big_endian_32(file, at + 12),
                           samples * static_cast<std::uint8_t>(file[at + 16]), file[at + 20] == 1);
    }
    if (type == "IDAT") data += typed.substr(4);
    if (type == "IEND") break;
    at += 12 + length;
  }
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  static std::array<Bytef, 1 << 16> out;
  std::size_t inflated = 0;
  int status = Z_OK;
  while (status == Z_OK && inflated <= expected) {
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    status = inflate(&stream, Z_NO_FLUSH);
    inflated += out.size() - stream.avail_out;
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END && inflated == expected && stream.avail_in == 0;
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
  KV_FUZZ_CHECK(plainly_valid(bytes));
  check_blocks(g_second);
  check_scaled(data, size);
  return 0;
}
