// What the four fuzz targets of kv_convert's readers share: any bytes as a file of one kind,
// read whole and in pieces, and with a read that fails behind the last byte.
//
// What must hold for every input:
// - the reader gives the same result and the same document however its input comes in pieces;
// - a read that fails behind the last byte gives that result too, or an unreadable file that
//   names no line;
// - a result that names a line names one of the file's lines, or the one right behind them;
// - a read error that names a line names a column too, a character of that line or the place
//   right behind it (a column counts characters, so at most the line's bytes and one);
// - a document read is within the limits, and a picture's clues are the clues its grid makes;
// - written in its own kind and read back, it is the same document: the same clue bytes and the
//   same first grid, and for a puzzle file every grid.
#ifndef KELVO_FUZZ_FUZZ_CONVERT_H_
#define KELVO_FUZZ_FUZZ_CONVERT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/document.h"
#include "convert/formats.h"
#include "convert/readers.h"
#include "convert/writers.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/memory_stream.h"

namespace kv::fuzz {

// Its table of grids is too large for the stack.
inline convert::Document g_first;
inline convert::Document g_second;

inline std::string puzzle_file_bytes(const convert::Document& document) {
  test_kit::MemoryOutput out;
  KV_FUZZ_CHECK(convert::write_puzzle_file(document, out));
  return out.bytes();
}

// The bytes of line `number` of `bytes`, counted from 1, without its LF; 0 for a line beyond them.
inline std::size_t bytes_on_line(std::string_view bytes, std::size_t number) {
  for (std::size_t line = 1; line < number; ++line) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return 0;
    bytes.remove_prefix(end + 1);
  }
  return std::min(bytes.find('\n'), bytes.size());
}

inline convert::ReadResult read_into(convert::FileKind kind, std::string_view bytes,
                                     ReadStatus last, std::size_t piece,
                                     convert::Document& document,
                                     std::optional<convert::CellSize> size = std::nullopt) {
  test_kit::MemoryInput in(bytes, last, piece);
  return convert::read_document(kind, in, document, size);
}

inline void check_reader(convert::FileKind kind, const std::uint8_t* data, std::size_t size) {
  using convert::ReadOutcome;
  using convert::ReadResult;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t piece = 1 + size % 13;

  const ReadResult whole = read_into(kind, bytes, ReadStatus::kEnd, size + 1, g_first);
  const ReadResult pieces = read_into(kind, bytes, ReadStatus::kEnd, piece, g_second);
  KV_FUZZ_CHECK(whole == pieces);
  if (whole.outcome == ReadOutcome::kRead) {
    KV_FUZZ_CHECK(puzzle_file_bytes(g_first) == puzzle_file_bytes(g_second));
  }
  const ReadResult failing = read_into(kind, bytes, ReadStatus::kError, piece, g_second);
  KV_FUZZ_CHECK(failing == whole || failing == convert::read_failure(ReadOutcome::kCantRead));

  if (whole.line != 0) {
    const auto line_ends = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    const std::size_t lines = line_ends + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
    KV_FUZZ_CHECK(whole.line <= lines + 1);
  }
  if (whole.outcome == ReadOutcome::kCantRead && whole.line != 0) {
    KV_FUZZ_CHECK(whole.column != 0);
    KV_FUZZ_CHECK(whole.column <= bytes_on_line(bytes, whole.line) + 1);
  }
  KV_FUZZ_CHECK(whole.column == 0 || whole.line != 0);
  if (whole.outcome != ReadOutcome::kRead) return;

  const Puzzle& puzzle = g_first.puzzle;
  KV_FUZZ_CHECK(puzzle.columns <= kMaxColumns && puzzle.rows <= kMaxRows);
  if (is_picture(kind)) {
    KV_FUZZ_CHECK(g_first.grid_count == 1 && puzzle.columns > 0 && puzzle.rows > 0);
    KV_FUZZ_CHECK(puzzle_file_of(clues_of(g_first.grids[0], puzzle.columns, puzzle.rows)) ==
                  puzzle_file_of(puzzle));
  }
  test_kit::MemoryOutput out;
  KV_FUZZ_CHECK(convert::write_document(kind, g_first, out));
  const ReadResult again = read_into(kind, out.bytes(), ReadStatus::kEnd, piece, g_second);
  KV_FUZZ_CHECK(again == convert::kReadWhole);
  std::string expected = puzzle_file_bytes(g_first);
  if (kind == convert::FileKind::kCommunityText && g_first.grid_count > 1) {
    g_first.grid_count = 1;  // the community format has room for one grid
    expected = puzzle_file_bytes(g_first);
  }
  KV_FUZZ_CHECK(puzzle_file_bytes(g_second) == expected);
}

}  // namespace kv::fuzz

#endif  // KELVO_FUZZ_FUZZ_CONVERT_H_
