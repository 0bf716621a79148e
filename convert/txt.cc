// .txt, a picture in text, one line of cells per row: its reader and its writer.
#include <algorithm>
#include <optional>
#include <string_view>

#include "convert/readers.h"
#include "convert/text_writer.h"
#include "convert/writers.h"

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

}  // namespace

ReadResult read_picture_text(Input& file, Document& document, std::optional<CellSize> size) {
  std::size_t line = 1;      // the line being read, from 1
  std::size_t column = 0;    // cells so far on it: the character being read is the next one
  std::size_t width = 0;     // the widest row
  std::size_t last_row = 0;  // rows up to the last line with a cell
  std::array<std::uint8_t, kLongestCharacter> pending{};
  std::size_t pending_size = 0;  // bytes of a character begun
  bool at_start = true;
  std::uint8_t byte = 0;
  picture_pixels().clear_row(0);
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
      if (line <= kMaxPicturePixels) picture_pixels().clear_row(line - 1);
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
    picture_pixels().set(column++, line - 1, match->filled);
    width = std::max(width, column);
    last_row = line;
  }
  if (pending_size > 0) return read_failure(ReadOutcome::kCantRead, line, column + 1);
  // No cell at all: the first one was looked for at the start.
  if (last_row == 0) return read_failure(ReadOutcome::kCantRead, 1, 1);
  // A row shorter than the widest is padded with empty cells: its row of bits was cleared.
  return take_pixels(width, last_row, size, picture_pixel_dark, document);
}

bool write_picture_text(const Document& document, Output& out) {
  const Puzzle& puzzle = document.puzzle;
  const Grid& grid = document.grids[0];
  TextWriter text(out);
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    for (std::size_t c = 0; c < puzzle.columns; ++c) text << (grid.filled(r, c) ? '#' : '.');
    text << '\n';
  }
  return text.written();
}

}  // namespace kv::convert
