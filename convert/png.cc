// PNG in and out. Reading: the chunks (IHDR, PLTE, tRNS, IDAT, IEND) and the filters are done
// here, every chunk's CRC checked, and the image data inflated by zlib (Debian's zlib1g-dev and
// libz-mingw-w64-dev), which checks the deflate stream and its Adler-32; inflation stops at the
// bytes that the declared size needs, so a stream that would give more is refused there. Plain and
// Adam7-interlaced images of every bit depth and colour type are read. Writing goes through
// stb_image_write (Debian's libstb-dev), header-only, built here from memory to memory.
// The file is read once from the front, and the image decoded into one fixed table.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/readers.h"
#include "convert/writers.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace kv::convert {
namespace {

// A chunk's data is read in pieces of at most this many bytes; the chunks that are taken apart
// here (IHDR, PLTE, tRNS) fit in one.
std::array<std::uint8_t, 64 * 1024> g_piece;

// The decoded image, a pixel of four bytes (red, green, blue, alpha, the first lowest) each, row
// by row: 64 MiB at most, of which an image uses its own width x height.
std::array<std::uint32_t, kMaxPicturePixels * kMaxPicturePixels> g_image;
// The pixels of the last image whose data was begun, for fill_png_work_memory().
std::size_t g_image_used = 0;

// A row of image data as inflated: its filter type byte, then up to 8 bytes a pixel (RGBA of 16
// bits), the row being read and the one above it.
constexpr std::size_t kMaxRowBytes = 1 + kMaxPicturePixels * 8;
std::array<std::uint8_t, kMaxRowBytes> g_row;
std::array<std::uint8_t, kMaxRowBytes> g_previous_row;

// zlib's working memory (its state of some 7 KiB and its window of 32 KiB), handed out from a
// fixed table and taken back whole when the next image begins.
alignas(16) std::array<std::uint8_t, 64 * 1024> g_inflate_memory;
std::size_t g_inflate_used = 0;

voidpf inflate_allocate(voidpf, uInt items, uInt size) {
  const std::size_t bytes = (std::size_t{items} * size + 15) / 16 * 16;
  if (bytes > g_inflate_memory.size() - g_inflate_used) return Z_NULL;
  void* memory = &g_inflate_memory[g_inflate_used];
  g_inflate_used += bytes;
  return memory;
}
void inflate_free(voidpf, voidpf) {}

std::uint32_t big_endian_32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | bytes[3];
}
std::uint32_t big_endian_16(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 8) | bytes[1];
}

constexpr std::uint32_t rgba(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                             std::uint32_t alpha) {
  return red | (green << 8) | (blue << 16) | (alpha << 24);
}
constexpr std::uint32_t kOpaqueBlack = rgba(0, 0, 0, 255);

// What IHDR declares.
struct Header {
  std::size_t width = 0;
  std::size_t height = 0;
  std::uint8_t depth = 0;   // bits a sample
  std::uint8_t colour = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
  bool interlaced = false;
};

// Samples a pixel for each colour type (0 to 6), 0 for a type that does not exist.
constexpr std::array<std::uint8_t, 7> kSamplesPerPixel = {1, 0, 3, 1, 2, 0, 4};

bool valid_depth(std::uint8_t colour, std::uint8_t depth) {
  switch (colour) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// The seven passes of Adam7: where each begins and how far apart its pixels are; one pass of
// every pixel for an image that is not interlaced.
struct Pass {
  std::uint8_t x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> kAdam7 = {{{0, 0, 8, 8},
                                         {4, 0, 8, 8},
                                         {0, 4, 4, 8},
                                         {2, 0, 4, 4},
                                         {0, 2, 2, 4},
                                         {1, 0, 2, 2},
                                         {0, 1, 1, 2}}};
constexpr Pass kWholeImage = {0, 0, 1, 1};

std::uint8_t paeth(std::uint8_t left, std::uint8_t above, std::uint8_t above_left) {
  const int estimate = int{left} + int{above} - int{above_left};
  const int to_left = estimate > left ? estimate - left : left - estimate;
  const int to_above = estimate > above ? estimate - above : above - estimate;
  const int to_above_left = estimate > above_left ? estimate - above_left : above_left - estimate;
  if (to_left <= to_above && to_left <= to_above_left) return left;
  return to_above <= to_above_left ? above : above_left;
}

// Inflates the image data, chunk by chunk, into rows, unfilters each and puts its pixels into
// g_image. Every byte it uses is written first: each row by the inflater, the row above the first
// of a pass set to zero, and every pixel of the image by exactly one pass once all are done.
class ImageDecoder {
 public:
  ImageDecoder(const Header& header, const std::array<std::uint32_t, 256>& palette,
               const std::array<std::uint32_t, 3>& key, bool keyed)
      : header_(header), palette_(palette), key_(key), keyed_(keyed) {
    g_inflate_used = 0;
    stream_.zalloc = inflate_allocate;
    stream_.zfree = inflate_free;
    stream_.opaque = Z_NULL;
    started_ = inflateInit(&stream_) == Z_OK;
    bits_per_pixel_ = std::size_t{header.depth} * kSamplesPerPixel[header.colour];
    filter_distance_ = std::max<std::size_t>(1, bits_per_pixel_ / 8);
    pass_ = header.interlaced ? 0 : kAdam7.size() - 1;
    begin_pass();
  }
  ~ImageDecoder() {
    if (started_) inflateEnd(&stream_);
  }
  ImageDecoder(const ImageDecoder&) = delete;
  ImageDecoder& operator=(const ImageDecoder&) = delete;

  // Inflates the data of one IDAT chunk; false when the data is wrong: not deflate, a wrong
  // Adler-32, more than the image needs, or bytes behind the end of the stream.
  bool inflate_chunk(std::span<const std::uint8_t> data) {
    if (!started_) return false;
    if (ended_) return data.empty();
    stream_.next_in = const_cast<Bytef*>(data.data());
    stream_.avail_in = static_cast<uInt>(data.size());
    while (true) {
      std::uint8_t spare = 0;
      std::uint8_t* out = complete_ ? &spare : &g_row[row_filled_];
      const std::size_t room = complete_ ? 1 : row_bytes_ - row_filled_;
      stream_.next_out = out;
      stream_.avail_out = static_cast<uInt>(room);
      const int status = inflate(&stream_, Z_NO_FLUSH);
      const std::size_t produced = room - stream_.avail_out;
      if (complete_ && produced > 0) return false;  // more than the image needs
      if (!complete_) {
        row_filled_ += produced;
        if (row_filled_ == row_bytes_ && !finish_row()) return false;
      }
      if (status == Z_STREAM_END) {
        ended_ = true;
        return complete_ && stream_.avail_in == 0;
      }
      if (status == Z_BUF_ERROR) return stream_.avail_in == 0;  // it needs more data
      if (status != Z_OK) return false;
      // All the data taken and nothing more to give out: on with the next chunk.
      if (stream_.avail_in == 0 && stream_.avail_out != 0) return true;
    }
  }

  // Whether the stream ended, checked, right behind the last row.
  bool done() const { return ended_ && complete_; }

 private:
  const Pass& pass() const { return header_.interlaced ? kAdam7[pass_] : kWholeImage; }

  // Starts the pass pass_, or the first after it that has pixels; complete when none is left.
  void begin_pass() {
    for (; pass_ < kAdam7.size(); ++pass_) {
      const Pass& p = pass();
      pass_width_ = header_.width > p.x0 ? (header_.width - p.x0 + p.dx - 1) / p.dx : 0;
      pass_height_ = header_.height > p.y0 ? (header_.height - p.y0 + p.dy - 1) / p.dy : 0;
      if (pass_width_ == 0 || pass_height_ == 0) continue;
      row_bytes_ = 1 + (pass_width_ * bits_per_pixel_ + 7) / 8;
      std::fill_n(g_previous_row.begin(), row_bytes_, 0);
      row_ = 0;
      row_filled_ = 0;
      return;
    }
    complete_ = true;
  }

  // Unfilters the row just inflated and puts its pixels into the image; false for a filter type
  // that does not exist.
  bool finish_row() {
    std::uint8_t* bytes = &g_row[1];
    const std::uint8_t* above = &g_previous_row[1];
    const std::size_t size = row_bytes_ - 1;
    const std::size_t d = filter_distance_;
    switch (g_row[0]) {
      case 0:
        break;
      case 1:
        for (std::size_t i = d; i < size; ++i)
          bytes[i] = static_cast<std::uint8_t>(bytes[i] + bytes[i - d]);
        break;
      case 2:
        for (std::size_t i = 0; i < size; ++i)
          bytes[i] = static_cast<std::uint8_t>(bytes[i] + above[i]);
        break;
      case 3:
        for (std::size_t i = 0; i < size; ++i) {
          const unsigned left = i >= d ? bytes[i - d] : 0;
          bytes[i] = static_cast<std::uint8_t>(bytes[i] + ((left + above[i]) >> 1));
        }
        break;
      case 4:
        for (std::size_t i = 0; i < size; ++i) {
          const std::uint8_t left = i >= d ? bytes[i - d] : 0;
          const std::uint8_t above_left = i >= d ? above[i - d] : 0;
          bytes[i] = static_cast<std::uint8_t>(bytes[i] + paeth(left, above[i], above_left));
        }
        break;
      default:
        return false;
    }
    const Pass& p = pass();
    std::uint32_t* image_row = &g_image[(p.y0 + row_ * p.dy) * header_.width + p.x0];
    for (std::size_t i = 0; i < pass_width_; ++i) image_row[i * p.dx] = pixel(bytes, i);
    std::copy_n(g_row.begin(), row_bytes_, g_previous_row.begin());
    row_filled_ = 0;
    if (++row_ == pass_height_) {
      ++pass_;
      begin_pass();
    }
    return true;
  }

  // The sample `n` of an unfiltered row, as it stands.
  std::uint32_t sample(const std::uint8_t* bytes, std::size_t n) const {
    switch (header_.depth) {
      case 16:
        return big_endian_16(&bytes[2 * n]);
      case 8:
        return bytes[n];
      default: {
        const std::size_t bit = n * header_.depth;
        const unsigned shift = 8 - header_.depth - bit % 8;
        return (bytes[bit / 8] >> shift) & ((1u << header_.depth) - 1);
      }
    }
  }
  // A sample brought to 8 bits: the high byte of 16, a low depth stretched over 0 to 255.
  std::uint32_t eight_bits(std::uint32_t value) const {
    if (header_.depth == 16) return value >> 8;
    return value * 255 / ((1u << header_.depth) - 1);
  }

  // The pixel `i` of an unfiltered row.
  std::uint32_t pixel(const std::uint8_t* bytes, std::size_t i) const {
    switch (header_.colour) {
      case 0: {
        const std::uint32_t grey = sample(bytes, i);
        const std::uint32_t level = eight_bits(grey);
        return rgba(level, level, level, keyed_ && grey == key_[0] ? 0 : 255);
      }
      case 2: {
        const std::uint32_t red = sample(bytes, 3 * i);
        const std::uint32_t green = sample(bytes, 3 * i + 1);
        const std::uint32_t blue = sample(bytes, 3 * i + 2);
        const bool clear = keyed_ && red == key_[0] && green == key_[1] && blue == key_[2];
        return rgba(eight_bits(red), eight_bits(green), eight_bits(blue), clear ? 0 : 255);
      }
      case 3:
        return palette_[sample(bytes, i)];
      case 4: {
        const std::uint32_t level = eight_bits(sample(bytes, 2 * i));
        return rgba(level, level, level, eight_bits(sample(bytes, 2 * i + 1)));
      }
      default:
        return rgba(eight_bits(sample(bytes, 4 * i)), eight_bits(sample(bytes, 4 * i + 1)),
                    eight_bits(sample(bytes, 4 * i + 2)), eight_bits(sample(bytes, 4 * i + 3)));
    }
  }

  const Header& header_;
  const std::array<std::uint32_t, 256>& palette_;
  const std::array<std::uint32_t, 3>& key_;  // the transparent colour of tRNS
  const bool keyed_;
  z_stream stream_{};
  bool started_ = false;
  bool ended_ = false;     // the stream's end was read and its Adler-32 matched
  bool complete_ = false;  // every row of every pass is in
  std::size_t bits_per_pixel_ = 0;
  std::size_t filter_distance_ = 0;  // bytes a pixel, at least 1
  std::size_t pass_ = 0;
  std::size_t pass_width_ = 0;
  std::size_t pass_height_ = 0;
  std::size_t row_bytes_ = 0;  // filter type byte included
  std::size_t row_ = 0;        // of the pass
  std::size_t row_filled_ = 0;
};

// The image's size in pixels once decode_png() succeeded.
std::size_t g_width = 0;
std::size_t g_height = 0;

// Decodes the PNG file `file` into g_image, reading it once from the front, chunk by chunk, up
// to IEND; too large, before any decoding, when IHDR declares an image over kMaxPicturePixels
// either way. The image data is inflated as it comes, before its chunk's CRC is read: whatever
// it gave is dropped when the CRC is wrong.
ReadResult decode_png(Input& file) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                             '\r', '\n', 0x1A, '\n'};
  const ReadResult cant_read = read_failure(ReadOutcome::kCantRead);
  g_width = 0;
  g_height = 0;
  std::array<std::uint8_t, 8> signature{};
  if (file.read(signature) != ReadStatus::kByte || signature != kSignature) return cant_read;
  Header header;
  // A palette entry beyond those given reads as opaque black; alpha beyond tRNS's is opaque.
  std::array<std::uint32_t, 256> palette;
  palette.fill(kOpaqueBlack);
  std::size_t palette_size = 0;
  std::array<std::uint32_t, 3> key{};
  bool keyed = false;
  bool seen_transparency = false;
  std::optional<ImageDecoder> decoder;
  bool data_over = false;  // a chunk other than IDAT followed the image data
  for (bool first = true;; first = false) {
    std::array<std::uint8_t, 8> length_and_type{};
    if (file.read(length_and_type) != ReadStatus::kByte) return cant_read;  // no IEND
    const std::uint32_t length = big_endian_32(&length_and_type[0]);
    if (length > 0x7FFFFFFF) return cant_read;
    const std::string_view type(reinterpret_cast<const char*>(&length_and_type[4]), 4);
    if (first != (type == "IHDR")) return cant_read;
    const bool taken_apart = type == "IHDR" || type == "PLTE" || type == "tRNS";
    if (taken_apart && length > 256 * 3) return cant_read;
    if (type == "IDAT") {
      if (data_over || (header.colour == 3 && palette_size == 0)) return cant_read;
      if (!decoder) {
        g_image_used = header.width * header.height;
        decoder.emplace(header, palette, key, keyed);
      }
    } else if (!taken_apart && type != "IEND") {
      // Another chunk: one that a reader may pass over (a lower-case first letter), made of
      // letters.
      for (const char letter : type) {
        if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) {
          return cant_read;
        }
      }
      if (type[0] >= 'A' && type[0] <= 'Z') return cant_read;
    }
    // The data, piece by piece, under the CRC; the image data inflated as it comes.
    uLong crc = crc32(0, &length_and_type[4], 4);
    for (std::size_t left = length; left > 0;) {
      const std::span<std::uint8_t> piece =
          std::span(g_piece).first(std::min(left, g_piece.size()));
      if (file.read(piece) != ReadStatus::kByte) return cant_read;
      crc = crc32(crc, piece.data(), static_cast<uInt>(piece.size()));
      if (type == "IDAT" && !decoder->inflate_chunk(piece)) return cant_read;
      left -= piece.size();
    }
    std::array<std::uint8_t, 4> crc_bytes{};
    if (file.read(crc_bytes) != ReadStatus::kByte || crc != big_endian_32(crc_bytes.data())) {
      return cant_read;
    }
    const std::span<const std::uint8_t> data = std::span(g_piece).first(taken_apart ? length : 0);
    if (type == "IHDR") {
      if (length != 13) return cant_read;
      const std::uint32_t width = big_endian_32(&data[0]);
      const std::uint32_t height = big_endian_32(&data[4]);
      header = {width, height, data[8], data[9], data[12] == 1};
      if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
          !valid_depth(header.colour, header.depth) || data[10] != 0 || data[11] != 0 ||
          data[12] > 1) {
        return cant_read;
      }
      if (width > kMaxPicturePixels || height > kMaxPicturePixels) {
        return picture_too_large(width, height);
      }
      continue;
    }
    if (decoder && type != "IDAT") data_over = true;
    if (type == "PLTE") {
      if (decoder || palette_size != 0 || seen_transparency || length == 0 || length % 3 != 0 ||
          length > 256 * 3) {
        return cant_read;
      }
      palette_size = length / 3;
      // A grey image has no use for a palette; the others but palette images take it as a hint.
      if (header.colour == 3) {
        for (std::size_t i = 0; i < palette_size; ++i) {
          palette[i] = rgba(data[3 * i], data[3 * i + 1], data[3 * i + 2], 255);
        }
      }
    } else if (type == "tRNS") {
      if (decoder || seen_transparency) return cant_read;
      seen_transparency = true;
      if (header.colour == 3) {
        if (palette_size == 0 || length > palette_size) return cant_read;
        for (std::size_t i = 0; i < length; ++i) {
          palette[i] = (palette[i] & 0x00FFFFFF) | (std::uint32_t{data[i]} << 24);
        }
      } else if (header.colour == 0 || header.colour == 2) {
        const std::size_t samples = header.colour == 0 ? 1 : 3;
        if (length != 2 * samples) return cant_read;
        for (std::size_t i = 0; i < samples; ++i) key[i] = big_endian_16(&data[2 * i]);
        keyed = true;
      }  // an image with alpha of its own has no use for it
    } else if (type == "IEND") {
      if (length != 0 || !decoder || !decoder->done()) return cant_read;
      g_width = header.width;
      g_height = header.height;
      return kReadWhole;
    }
  }
}

bool decoded_same(std::size_t x1, std::size_t y1, std::size_t x2, std::size_t y2) {
  return png_pixels_same(g_image[y1 * g_width + x1], g_image[y2 * g_width + x2]);
}
bool decoded_filled(std::size_t x, std::size_t y) {
  return png_pixel_filled(g_image[y * g_width + x]);
}

// The written image: a grey byte for each pixel.
constexpr std::size_t kMaxImageWidth = kMaxColumns * kPngCellPixels;
std::array<std::uint8_t, kMaxImageWidth * kMaxRows * kPngCellPixels> g_written_image;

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

bool png_pixel_filled(std::uint32_t pixel) {
  const unsigned red = pixel & 0xFF;
  const unsigned green = (pixel >> 8) & 0xFF;
  const unsigned blue = (pixel >> 16) & 0xFF;
  const unsigned alpha = pixel >> 24;
  const unsigned luminance_per_mille = 299u * red + 587u * green + 114u * blue;
  return luminance_per_mille < 255u * 500u && alpha >= 128;
}

bool png_pixels_same(std::uint32_t a, std::uint32_t b) {
  return a == b || ((a >> 24) == 0 && (b >> 24) == 0);
}

void fill_png_work_memory(std::uint8_t byte) {
  std::fill_n(g_image.begin(), g_image_used, std::uint32_t{byte} * 0x01010101u);
  g_row.fill(byte);
  g_previous_row.fill(byte);
  g_inflate_memory.fill(byte);
}

DecodedPixels last_decoded_png() {
  return {g_width, g_height, std::span(g_image).first(g_width * g_height)};
}

ReadResult read_png(Input& file, Document& document, std::optional<CellSize> size) {
  if (const ReadResult decoded = decode_png(file); decoded != kReadWhole) return decoded;
  if (size) return take_pixels(g_width, g_height, size, decoded_filled, document);
  const std::size_t block = largest_block(g_width, g_height, decoded_same);
  if (block == 0) return picture_too_large(g_width, g_height);
  const std::size_t columns = g_width / block;
  const std::size_t rows = g_height / block;
  Grid grid;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) grid.set(r, c, decoded_filled(c * block, r * block));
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
      g_written_image[y * width + x] = grid.filled(r, c) ? black : white;
    }
  }
  WriteTarget target{&out, true};
  const int made = stbi_write_png_to_func(write_to_output, &target, static_cast<int>(width),
                                          static_cast<int>(height), 1, g_written_image.data(),
                                          static_cast<int>(width));
  return made != 0 && target.written;
}

}  // namespace kv::convert
