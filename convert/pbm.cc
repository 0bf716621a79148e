// .pbm, netpbm's bitmap: its reader (plain and raw) and its writer (plain).
#include <algorithm>
#include <optional>

#include "convert/readers.h"
#include "convert/text_writer.h"
#include "convert/writers.h"

namespace kv::convert {
namespace {

// Netpbm's white space.
bool is_space(std::uint8_t byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' ||
         byte == '\f';
}

// Skips white space and comments (# to the end of the line) in a netpbm header or plain raster;
// false when the file failed.
bool skip_space(Input& file) {
  std::uint8_t byte = 0;
  while (file.peek(byte) == ReadStatus::kByte) {
    if (byte == '#') {
      while (file.read(byte) == ReadStatus::kByte && byte != '\n' && byte != '\r') {
      }
      continue;
    }
    if (!is_space(byte)) break;
    file.read(byte);
  }
  return file.status() != ReadStatus::kError;
}

// A decimal number of a netpbm header; nothing when none stands there. Capped, so that a huge
// number stays huge.
std::optional<std::size_t> header_number(Input& file) {
  if (!skip_space(file)) return std::nullopt;
  std::uint8_t byte = 0;
  std::size_t value = 0;
  bool any = false;
  while (file.peek(byte) == ReadStatus::kByte && byte >= '0' && byte <= '9') {
    file.read(byte);
    value = std::min<std::size_t>(value * 10 + (byte - '0'), 1'000'000);
    any = true;
  }
  if (!any) return std::nullopt;
  return value;
}

}  // namespace

ReadResult read_bitmap(Input& file, Document& document, std::optional<CellSize> size) {
  std::uint8_t magic[2] = {};
  if (file.read(magic[0]) != ReadStatus::kByte || file.read(magic[1]) != ReadStatus::kByte ||
      magic[0] != 'P' || (magic[1] != '1' && magic[1] != '4')) {
    return read_failure(ReadOutcome::kCantRead);
  }
  const bool raw = magic[1] == '4';
  const std::optional<std::size_t> width = header_number(file);
  const std::optional<std::size_t> height = width ? header_number(file) : std::nullopt;
  if (!width || !height || *width == 0 || *height == 0) return read_failure(ReadOutcome::kCantRead);
  if (*width > kMaxPicturePixels || *height > kMaxPicturePixels ||
      (!size && (*width > kMaxColumns || *height > kMaxRows))) {
    return picture_too_large(*width, *height);
  }
  std::uint8_t byte = 0;
  if (raw) {
    // One white-space byte ends the header; then each row in whole bytes, the first pixel the
    // most significant bit.
    if (file.read(byte) != ReadStatus::kByte || !is_space(byte)) {
      return read_failure(ReadOutcome::kCantRead);
    }
    std::array<std::uint8_t, kMaxPicturePixels / 8> row{};
    for (std::size_t y = 0; y < *height; ++y) {
      if (file.read(std::span(row).first((*width + 7) / 8)) != ReadStatus::kByte) {
        return read_failure(ReadOutcome::kCantRead);
      }
      for (std::size_t x = 0; x < *width; ++x)
        picture_pixels().set(x, y, (row[x / 8] >> (7 - x % 8)) & 1);
    }
  } else {
    for (std::size_t y = 0; y < *height; ++y) {
      for (std::size_t x = 0; x < *width; ++x) {
        if (!skip_space(file) || file.read(byte) != ReadStatus::kByte ||
            (byte != '0' && byte != '1')) {
          return read_failure(ReadOutcome::kCantRead);
        }
        picture_pixels().set(x, y, byte == '1');
      }
    }
  }
  if (file.status() == ReadStatus::kError) return read_failure(ReadOutcome::kCantRead);
  return take_pixels(*width, *height, size, picture_pixel_dark, document);
}

bool write_bitmap(const Document& document, Output& out) {
  const Puzzle& puzzle = document.puzzle;
  const Grid& grid = document.grids[0];
  TextWriter text(out);
  text << "P1\n"
       << static_cast<int>(puzzle.columns) << ' ' << static_cast<int>(puzzle.rows) << '\n';
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    for (std::size_t c = 0; c < puzzle.columns; ++c) {
      if (c > 0) text << ' ';
      text << (grid.filled(r, c) ? '1' : '0');
    }
    text << '\n';
  }
  return text.written();
}

}  // namespace kv::convert
