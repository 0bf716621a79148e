// The readers of the pictures in text and netpbm form, and what every picture reader shares.
#include <algorithm>
#include <optional>
#include <string_view>

#include "convert/readers.h"

namespace kv::convert {
namespace {

// The characters of a picture in text, as byte sequences: UTF-8 and the Shift-JIS that kv_show
// prints.
struct CellCharacter {
  std::string_view bytes;
  bool filled;
};
constexpr std::array<CellCharacter, 16> kCellCharacters = {{
    {"#", true},
    {"X", true},
    {"x", true},
    {"1", true},
    {"*", true},
    {"\xE2\x96\xA0", true},  // ■ in UTF-8
    {"\x81\xA1", true},      // ■ in Shift-JIS
    {".", false},
    {"-", false},
    {"_", false},
    {"0", false},
    {" ", false},
    {"\xE2\x96\xA1", false},  // □ in UTF-8
    {"\x81\xA0", false},      // □ in Shift-JIS
    {"\xE3\x83\xBB", false},  // ・ in UTF-8
    {"\x81\x45", false},      // ・ in Shift-JIS
}};
constexpr std::size_t kLongestCharacter = 3;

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

// The pixels of the picture in text or netpbm form being read.
PixelBits g_pixels;
bool pixel_is_dark(std::size_t x, std::size_t y) { return g_pixels.dark(x, y); }

}  // namespace

void take_picture(const Grid& grid, std::uint8_t columns, std::uint8_t rows, Document& document) {
  document.puzzle = clues_of(grid, columns, rows);
  document.grids[0] = grid;
  document.grid_count = 1;
}

ReadResult read_picture_text(Input& file, Document& document, std::optional<CellSize> size) {
  std::size_t line = 1;      // the line being read, from 1
  std::size_t column = 0;    // cells so far on it: the character being read is the next one
  std::size_t width = 0;     // the widest row
  std::size_t last_row = 0;  // rows up to the last line with a cell
  std::array<std::uint8_t, kLongestCharacter> pending{};
  std::size_t pending_size = 0;  // bytes of a character begun
  bool at_start = true;
  std::uint8_t byte = 0;
  g_pixels.clear_row(0);
  while (true) {
    const ReadStatus status = file.read(byte);
    if (status == ReadStatus::kError) return read_failure(ReadOutcome::kCantRead);
    if (status == ReadStatus::kEnd) break;
    if (at_start && pending_size == 0 && byte == 0xEF) {
      // A byte-order mark is passed over; EF begins no cell character.
      std::uint8_t rest[2] = {};
      if (file.read(rest[0]) != ReadStatus::kByte || file.read(rest[1]) != ReadStatus::kByte ||
          rest[0] != 0xBB || rest[1] != 0xBF) {
        return file.status() == ReadStatus::kError ? read_failure(ReadOutcome::kCantRead)
                                                   : read_failure(ReadOutcome::kCantRead, 1, 1);
      }
      at_start = false;
      continue;
    }
    at_start = false;
    if (pending_size == 0 && (byte == '\n' || byte == '\r')) {
      if (byte == '\r') {
        // CR LF, or a CR that ends the text.
        std::uint8_t next = 0;
        const ReadStatus after = file.read(next);
        if (after == ReadStatus::kError) return read_failure(ReadOutcome::kCantRead);
        if (after == ReadStatus::kByte && next != '\n') {
          return read_failure(ReadOutcome::kCantRead, line, column + 1);
        }
      }
      ++line;
      column = 0;
      if (line <= kMaxPicturePixels) g_pixels.clear_row(line - 1);
      continue;
    }
    pending[pending_size++] = byte;
    const std::string_view begun(reinterpret_cast<const char*>(pending.data()), pending_size);
    const CellCharacter* match = nullptr;
    bool may_grow = false;
    for (const CellCharacter& character : kCellCharacters) {
      if (character.bytes == begun) match = &character;
      if (character.bytes.size() > begun.size() && character.bytes.starts_with(begun)) {
        may_grow = true;
      }
    }
    if (match == nullptr) {
      if (may_grow) continue;
      return read_failure(ReadOutcome::kCantRead, line, column + 1);
    }
    pending_size = 0;
    if (line > kMaxPicturePixels || column == kMaxPicturePixels) {
      return picture_too_large(std::max(width, column + 1), line);
    }
    g_pixels.set(column++, line - 1, match->filled);
    width = std::max(width, column);
    last_row = line;
  }
  if (pending_size > 0) return read_failure(ReadOutcome::kCantRead, line, column + 1);
  // No cell at all: the first one was looked for at the start.
  if (last_row == 0) return read_failure(ReadOutcome::kCantRead, 1, 1);
  // A row shorter than the widest is padded with empty cells: its row of bits was cleared.
  return take_pixels(width, last_row, size, pixel_is_dark, document);
}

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
      for (std::size_t x = 0; x < *width; ++x) g_pixels.set(x, y, (row[x / 8] >> (7 - x % 8)) & 1);
    }
  } else {
    for (std::size_t y = 0; y < *height; ++y) {
      for (std::size_t x = 0; x < *width; ++x) {
        if (!skip_space(file) || file.read(byte) != ReadStatus::kByte ||
            (byte != '0' && byte != '1')) {
          return read_failure(ReadOutcome::kCantRead);
        }
        g_pixels.set(x, y, byte == '1');
      }
    }
  }
  if (file.status() == ReadStatus::kError) return read_failure(ReadOutcome::kCantRead);
  return take_pixels(*width, *height, size, pixel_is_dark, document);
}

ReadResult read_document(FileKind kind, Input& file, Document& document,
                         std::optional<CellSize> size) {
  document.title = {};
  document.author = {};
  switch (kind) {
    case FileKind::kPuzzleFile:
      return read_puzzle_file(file, document);
    case FileKind::kCommunityText:
      return read_community_text(file, document);
    case FileKind::kPictureText:
      return read_picture_text(file, document, size);
    case FileKind::kBitmap:
      return read_bitmap(file, document, size);
    case FileKind::kPng:
      return read_png(file, document, size);
    case FileKind::kSheet:
    case FileKind::kPuzzleSheet:
    case FileKind::kAnswerSheet:
      break;
  }
  return read_failure(ReadOutcome::kCantRead);
}

}  // namespace kv::convert
