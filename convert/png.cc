// PNG in and out, through stb_image and stb_image_write (Debian's libstb-dev): header-only, so the
// same code builds for every host, and built here with the PNG parts alone, from memory to memory.
// The whole file is read into memory first, since the decoder takes it in one piece.
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "convert/readers.h"
#include "convert/writers.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace kv::convert {
namespace {

// An image is refused as too large, before it is decoded, beyond this many pixels either way.
constexpr int kMaxImagePixels = 4096;
// A PNG file is read whole into this room; a longer one is too large.
constexpr std::size_t kMaxPngBytes = 16 * 1024 * 1024;
// A palette holds at most 256 colours of 3 bytes.
constexpr std::size_t kFullPaletteBytes = 256 * 3;
// Room for the file and for its palette made full (prepare_chunks()).
std::array<std::uint8_t, kMaxPngBytes + kFullPaletteBytes> g_png_bytes;

std::uint32_t big_endian_32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// Walks the list of chunks before the image is decoded, and mends what the decoder would trip on.
// A chunk whose length runs past the end of the file makes the file unreadable at once: the
// decoder would first reserve memory for all of it (up to 2 GiB), only to find the bytes missing.
// And stb_image leaves unset the palette entries beyond those the file gives, so that a pixel
// whose index lies beyond them (which the PNG rules forbid) reads whatever its stack held there,
// and the same file could give other cells from run to run: a palette of fewer than 256 colours is
// made full, its new entries black. The decoder does not check the CRC that follows each chunk,
// which the palette's new length leaves wrong. False when the file is unreadable.
bool prepare_chunks(std::size_t& size) {
  std::size_t at = 8;   // behind the signature
  bool padded = false;  // there is room to pad one palette
  while (at < size) {
    if (size - at < 12) return false;
    const std::uint32_t length = big_endian_32(&g_png_bytes[at]);
    if (length > size - at - 12) return false;
    const std::string_view type(reinterpret_cast<const char*>(&g_png_bytes[at + 4]), 4);
    if (type == "IEND") return true;
    if (type == "PLTE" && !padded && length < kFullPaletteBytes && length % 3 == 0) {
      padded = true;
      const std::size_t added = kFullPaletteBytes - length;
      const std::size_t end = at + 8 + length;
      std::memmove(&g_png_bytes[end + added], &g_png_bytes[end], size - end);
      std::memset(&g_png_bytes[end], 0, added);
      for (std::size_t i = 0; i < 4; ++i) {
        g_png_bytes[at + i] = static_cast<std::uint8_t>(kFullPaletteBytes >> (24 - 8 * i));
      }
      size += added;
      at = end + added + 4;
      continue;
    }
    at += 12 + length;
  }
  return true;
}

// Reads the whole file into g_png_bytes; the size, or nothing when it failed or did not fit.
ReadResult read_whole(Input& file, std::size_t& size) {
  size = 0;
  while (file.has_more()) {
    const std::size_t at_hand = file.bytes_at_hand();
    if (at_hand > kMaxPngBytes - size) return read_failure(ReadOutcome::kTooLarge);
    file.read(std::span(g_png_bytes).subspan(size, at_hand));
    size += at_hand;
  }
  if (file.status() == ReadStatus::kError) return read_failure(ReadOutcome::kCantRead);
  return kReadWhole;
}

// The decoded pixels, four bytes each (red, green, blue, alpha), freed with the image.
class DecodedImage {
 public:
  DecodedImage(std::span<const std::uint8_t> bytes) {
    int channels = 0;
    pixels_ = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width_, &height_,
                                    &channels, 4);
  }
  ~DecodedImage() { stbi_image_free(pixels_); }
  DecodedImage(const DecodedImage&) = delete;
  DecodedImage& operator=(const DecodedImage&) = delete;

  bool decoded() const { return pixels_ != nullptr; }
  std::size_t width() const { return static_cast<std::size_t>(width_); }
  std::size_t height() const { return static_cast<std::size_t>(height_); }
  const std::uint8_t* pixel(std::size_t x, std::size_t y) const {
    return pixels_ + (y * width() + x) * 4;
  }

  // One colour: the same four bytes, or both wholly transparent.
  bool same(std::size_t x1, std::size_t y1, std::size_t x2, std::size_t y2) const {
    const std::uint8_t* a = pixel(x1, y1);
    const std::uint8_t* b = pixel(x2, y2);
    return (a[3] == 0 && b[3] == 0) || std::memcmp(a, b, 4) == 0;
  }

  // Dark (luminance below half) and not transparent (alpha at least half).
  bool filled(std::size_t x, std::size_t y) const {
    const std::uint8_t* p = pixel(x, y);
    const unsigned luminance_per_mille = 299u * p[0] + 587u * p[1] + 114u * p[2];
    return luminance_per_mille < 255u * 500u && p[3] >= 128;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::uint8_t* pixels_ = nullptr;
};

// The written image: a grey byte for each pixel.
constexpr std::size_t kMaxImageWidth = kMaxColumns * kPngCellPixels;
std::array<std::uint8_t, kMaxImageWidth * kMaxRows * kPngCellPixels> g_image;

struct WriteTarget {
  Output* out;
  bool written;
};

void write_to_output(void* context, void* data, int size) {
  WriteTarget& target = *static_cast<WriteTarget*>(context);
  target.written =
      target.written && target.out->write(std::span(static_cast<const std::uint8_t*>(data),
                                                    static_cast<std::size_t>(size)));
}

}  // namespace

ReadResult read_png(Input& file, Document& document) {
  std::size_t size = 0;
  if (const ReadResult whole = read_whole(file, size); whole != kReadWhole) return whole;
  if (size < 8 || !prepare_chunks(size)) return read_failure(ReadOutcome::kCantRead);
  const std::span<const std::uint8_t> bytes = std::span(g_png_bytes).first(size);
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                            &channels) == 0) {
    return read_failure(ReadOutcome::kCantRead);
  }
  if (width > kMaxImagePixels || height > kMaxImagePixels) {
    return read_failure(ReadOutcome::kTooLarge);
  }
  const DecodedImage image(bytes);
  if (!image.decoded()) return read_failure(ReadOutcome::kCantRead);
  const std::size_t block =
      largest_block(image.width(), image.height(),
                    [&](std::size_t x1, std::size_t y1, std::size_t x2, std::size_t y2) {
                      return image.same(x1, y1, x2, y2);
                    });
  if (block == 0) return read_failure(ReadOutcome::kTooLarge);
  const std::size_t columns = image.width() / block;
  const std::size_t rows = image.height() / block;
  Grid grid;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) grid.set(r, c, image.filled(c * block, r * block));
  }
  take_picture(grid, static_cast<std::uint8_t>(columns), static_cast<std::uint8_t>(rows), document);
  return kReadWhole;
}

bool write_png(const Document& document, Output& out) {
  const Puzzle& puzzle = document.puzzle;
  const Grid& grid = document.grids[0];
  // A picture that is itself made of larger blocks (an empty one, a picture drawn at twice its
  // size) would read back at one cell per block. Cells then alternate between two shades of
  // black and of white, a checkerboard that keeps every cell a block of its own.
  const std::size_t own_block =
      largest_block(puzzle.columns, puzzle.rows,
                    [&](std::size_t x1, std::size_t y1, std::size_t x2, std::size_t y2) {
                      return grid.filled(y1, x1) == grid.filled(y2, x2);
                    });
  const bool shaded = own_block > 1;
  const std::size_t width = puzzle.columns * kPngCellPixels;
  const std::size_t height = puzzle.rows * kPngCellPixels;
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t r = y / kPngCellPixels;
      const std::size_t c = x / kPngCellPixels;
      const bool odd = shaded && (r + c) % 2 == 1;
      const std::uint8_t black = odd ? 48 : 0;
      const std::uint8_t white = odd ? 232 : 255;
      g_image[y * width + x] = grid.filled(r, c) ? black : white;
    }
  }
  WriteTarget target{&out, true};
  const int made =
      stbi_write_png_to_func(write_to_output, &target, static_cast<int>(width),
                             static_cast<int>(height), 1, g_image.data(), static_cast<int>(width));
  return made != 0 && target.written;
}

}  // namespace kv::convert
