// PNG files put together chunk by chunk for the reader's tests: any header, image data deflated by
// zlib or given byte for byte, chunks with a right or a wrong CRC, and a small encoder of pictures
// in every colour type and bit depth, interlaced or not, each row under another filter.
#ifndef KELVO_TESTS_SUPPORT_PNG_FILE_H_
#define KELVO_TESTS_SUPPORT_PNG_FILE_H_

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kv::test_kit {

inline std::string big_endian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

inline const std::string kPngSignature = "\x89PNG\r\n\x1A\n";

// A chunk of `type` holding `data`, its CRC made wrong when asked.
inline std::string png_chunk(std::string_view type, std::string_view data, bool wrong_crc = false) {
  std::string typed = std::string(type) + std::string(data);
  std::uint32_t crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
  if (wrong_crc) crc ^= 1;
  return big_endian(static_cast<std::uint32_t>(data.size())) + typed + big_endian(crc);
}

inline std::string png_header(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                              std::uint8_t colour, bool interlaced = false) {
  return png_chunk("IHDR", big_endian(width) + big_endian(height) +
                               std::string{static_cast<char>(depth), static_cast<char>(colour), 0,
                                           0, static_cast<char>(interlaced ? 1 : 0)});
}

// `raw` as a zlib stream.
inline std::string zlib_of(std::string_view raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                9) != Z_OK) {
    std::abort();
  }
  out.resize(size);
  return out;
}

// A whole file: the header, `before` (PLTE, tRNS, ...), one IDAT of `stream`, and IEND.
inline std::string png_file(const std::string& header, const std::string& stream,
                            const std::string& before = "") {
  return kPngSignature + header + before + png_chunk("IDAT", stream) + png_chunk("IEND", "");
}

// A picture of samples: `samples` values a pixel, each below 2^depth, row by row.
struct SamplePicture {
  std::size_t width = 0;
  std::size_t height = 0;
  std::size_t samples = 1;
  std::uint8_t depth = 8;
  std::vector<std::uint32_t> values;  // width * height * samples
};

// The image data of `picture` as a PNG encoder lays it out, before deflating: each pass's rows
// (one pass unless interlaced), each with a filter byte; the rows cycle through the five filters.
inline std::string png_image_data(const SamplePicture& picture, bool interlaced) {
  struct Pass {
    std::size_t x0, y0, dx, dy;
  };
  const std::vector<Pass> passes =
      interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                 : std::vector<Pass>{{0, 0, 1, 1}};
  const std::size_t bits = picture.samples * picture.depth;
  const std::size_t distance = bits / 8 > 0 ? bits / 8 : 1;
  std::string data;
  std::size_t row_count = 0;
  for (const Pass& pass : passes) {
    std::vector<std::uint8_t> above;
    for (std::size_t y = pass.y0; y < picture.height; y += pass.dy) {
      std::vector<std::uint8_t> row;
      std::size_t bit = 0;
      for (std::size_t x = pass.x0; x < picture.width; x += pass.dx) {
        for (std::size_t s = 0; s < picture.samples; ++s) {
          const std::uint32_t value = picture.values[(y * picture.width + x) * picture.samples + s];
          if (picture.depth == 16) {
            row.push_back(static_cast<std::uint8_t>(value >> 8));
            row.push_back(static_cast<std::uint8_t>(value));
          } else if (picture.depth == 8) {
            row.push_back(static_cast<std::uint8_t>(value));
          } else {
            if (bit % 8 == 0) row.push_back(0);
            row.back() =
                static_cast<std::uint8_t>(row.back() | value << (8 - picture.depth - bit % 8));
            bit += picture.depth;
          }
        }
      }
      if (row.empty()) break;  // a pass without pixels has no rows
      if (above.empty()) above.assign(row.size(), 0);
      const std::uint8_t filter = static_cast<std::uint8_t>(row_count++ % 5);
      data.push_back(static_cast<char>(filter));
      for (std::size_t i = 0; i < row.size(); ++i) {
        const int left = i >= distance ? row[i - distance] : 0;
        const int up = above[i];
        const int up_left = i >= distance ? above[i - distance] : 0;
        int predicted = 0;
        if (filter == 1) predicted = left;
        if (filter == 2) predicted = up;
        if (filter == 3) predicted = (left + up) / 2;
        if (filter == 4) {
          const int p = left + up - up_left;
          const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - up_left);
          predicted = pa <= pb && pa <= pc ? left : (pb <= pc ? up : up_left);
        }
        data.push_back(static_cast<char>(row[i] - predicted));
      }
      above = row;
    }
  }
  return data;
}

}  // namespace kv::test_kit

#endif  // KELVO_TESTS_SUPPORT_PNG_FILE_H_
