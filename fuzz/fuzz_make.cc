// Fuzz target: any bytes as a listing, through kv_make's listing reader, compared with plain
// reference models of its rules; then the puzzle file written, printed and built again.
//
// What must hold for every input:
// - nothing is read or written outside the tables (the sanitizers watch that);
// - the number rule, the size-line rule and the line rule give what their models give: the whole
//   input and each of its first lines as a number, its first line as a size line, and every line
//   the reader takes from it, in pieces of any size;
// - the reader's outcome and puzzle are the model's: "too large" exactly when W > 40, H > 44, a
//   row has more than 20 pieces or a number stands at clue level 23 or later; a read error
//   exactly when the failure strikes at a byte the reader must look at before the column clue
//   lines have ended; whether the listing comes whole, a byte at a time or in pieces;
// - text behind the first empty line of the column clue lines, or behind the first 0x1A, never
//   changes the result;
// - an accepted listing yields a puzzle file that kv_show's reader takes whole, which prints as a
//   listing whose every line ends in CR LF, and which, when its column clue numbers fit their
//   two-byte fields, builds back to the same puzzle file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/reference_reader.h"
#include "make/listing_text.h"
#include "make/make.h"
#include "puzzle/puzzle_format.h"
#include "show/show.h"
#include "tests/support/memory_stream.h"

namespace {

using kv::MakeOutcome;
using kv::ReadStatus;
using kv::fuzz::ReferenceReading;
using kv::test_kit::kUnlimited;
using kv::test_kit::MemoryInput;
using kv::test_kit::MemoryOutput;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string_view text_of(std::span<const std::uint8_t> bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The real reader over `text` followed by `last`, in pieces of `piece` bytes, against the model.
void check_reader(std::string_view text, ReadStatus last, std::size_t piece,
                  const ReferenceReading& expected) {
  MemoryInput listing(text, last, piece);
  kv::Puzzle puzzle;
  const MakeOutcome outcome = kv::read_listing(listing, puzzle);
  KV_FUZZ_CHECK(outcome == expected.outcome);
  if (outcome == MakeOutcome::kRead) {
    KV_FUZZ_CHECK(kv::fuzz::puzzle_file_of(puzzle) == expected.puzzle_file);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t mix = std::hash<std::string_view>{}(text);
  const std::size_t piece = 1 + (mix >> 32) % 300;

  // The number rule on the whole input, on each of its pieces between line ends and clue
  // separators, and on each byte of its front alone, behind a sign and behind a "$", so that
  // every input tries the digits of both bases.
  KV_FUZZ_CHECK(kv::read_number(bytes_of(text)) == kv::fuzz::reference_number(text));
  for (std::size_t start = 0, pieces = 0; start < size && pieces < 64; ++pieces) {
    const std::size_t end = std::min(text.find_first_of("\r\n\xA5", start), size);
    const std::string_view number = text.substr(start, end - start);
    KV_FUZZ_CHECK(kv::read_number(bytes_of(number)) == kv::fuzz::reference_number(number));
    start = end + 1;
  }
  for (std::size_t i = 0; i < size && i < 16; ++i) {
    for (std::string_view front : {"", "-", "$", " +$1"}) {
      const std::string number = std::string(front) + text[i];
      KV_FUZZ_CHECK(kv::read_number(bytes_of(number)) == kv::fuzz::reference_number(number));
    }
  }

  // The line rule: every line the reader takes, and the empty ones behind the text.
  const kv::fuzz::ReferenceText lines = kv::fuzz::reference_text(text, false);
  MemoryInput line_input(text, ReadStatus::kEnd, piece);
  for (std::size_t i = 0; i <= lines.lines.size(); ++i) {
    kv::ListingTextLine line;
    KV_FUZZ_CHECK(kv::read_text_line(line_input, line));
    KV_FUZZ_CHECK(text_of(line.bytes()) == lines.line(i));
    // Each line as a number, and the first as a size line.
    if (i < 8) {
      KV_FUZZ_CHECK(kv::read_number(line.bytes()) == kv::fuzz::reference_number(lines.line(i)));
    }
    if (i == 0) {
      const kv::ListingSize size_line = kv::read_size_line(line.bytes());
      const kv::ListingSize expected = kv::fuzz::reference_size_line(lines.line(0));
      KV_FUZZ_CHECK(size_line.columns == expected.columns && size_line.rows == expected.rows);
    }
  }
  KV_FUZZ_CHECK(kv::text_status(line_input) == ReadStatus::kEnd);

  // The whole listing, in one piece, and a byte at a time or in pieces.
  const ReferenceReading whole = kv::fuzz::reference_reading(text, false);
  check_reader(text, ReadStatus::kEnd, kUnlimited, whole);
  check_reader(text, ReadStatus::kEnd, mix % 4 == 0 ? 1 : piece, whole);

  // A read that fails at a point the input picks.
  const std::size_t failure_at = mix % (size + 1);
  const std::string_view front = text.substr(0, failure_at);
  check_reader(front, ReadStatus::kError, piece, kv::fuzz::reference_reading(front, true));

  // Other text behind the end of the column clue lines: the same result.
  if (whole.unread_from < size) {
    std::string changed(text);
    for (std::size_t i = whole.unread_from; i < size; ++i) {
      changed[i] = static_cast<char>(changed[i] ^ static_cast<char>(0x5A + i));
    }
    changed += "\r\n 1 2 3 4\r\n";
    check_reader(changed, ReadStatus::kEnd, piece, whole);
    // Also when the text behind them fails to read, from the byte behind the one the reader
    // looks at last on: a LF behind the empty line's CR would still belong to its line end.
    check_reader(text.substr(0, whole.unread_from + 1), ReadStatus::kError, piece, whole);
  }

  if (whole.outcome != MakeOutcome::kRead) return 0;
  const std::string& file = whole.puzzle_file;

  // kv_show's reader takes the file whole.
  MemoryInput file_input(file);
  kv::Puzzle read_back;
  KV_FUZZ_CHECK(kv::read_clues(file_input, read_back) == kv::ClueReadOutcome::kRead);
  KV_FUZZ_CHECK(file_input.consumed() == file.size());

  // Printed, and built back.
  MemoryInput to_print(file);
  MemoryOutput printed;
  KV_FUZZ_CHECK(kv::show_puzzle(to_print, printed) == kv::ShowOutcome::kComplete);
  KV_FUZZ_CHECK(kv::fuzz::is_listing_text(printed.bytes()));
  if (kv::fuzz::column_fields_fit(read_back)) {
    MemoryInput reprinted(printed.bytes());
    kv::Puzzle built;
    KV_FUZZ_CHECK(kv::read_listing(reprinted, built) == MakeOutcome::kRead);
    KV_FUZZ_CHECK(kv::fuzz::puzzle_file_of(built) == file);
  }
  return 0;
}
