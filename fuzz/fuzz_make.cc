// Fuzz target: any bytes as a listing, through kv_make's listing reader and the puzzle file writer.
//
// What must hold for every input:
// - nothing is read or written outside the tables (the sanitizers watch that), and the reader
//   gives the same puzzle whether the listing comes whole or a byte at a time;
// - a listing the reader accepts yields a puzzle file that kv_show's reader takes whole: its clue
//   lists are read to the last byte, and nothing is left behind them;
// - that puzzle file prints as a listing whose every line ends in CR LF, and when its column clue
//   numbers fit their two-byte fields, that listing builds back to the same puzzle file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "make/make.h"
#include "puzzle/puzzle_format.h"
#include "show/show.h"
#include "tests/support/memory_stream.h"

using kv::test_kit::MemoryInput;
using kv::test_kit::MemoryOutput;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  MemoryInput listing(text);
  kv::Puzzle puzzle;
  const kv::MakeOutcome outcome = kv::read_listing(listing, puzzle);
  KV_FUZZ_CHECK(outcome != kv::MakeOutcome::kReadError);

  MemoryInput bytewise(text, kv::ReadStatus::kEnd, 1);
  kv::Puzzle bytewise_puzzle;
  KV_FUZZ_CHECK(kv::read_listing(bytewise, bytewise_puzzle) == outcome);
  if (outcome != kv::MakeOutcome::kRead) return 0;
  const std::string file = kv::fuzz::puzzle_file_of(puzzle);
  KV_FUZZ_CHECK(kv::fuzz::puzzle_file_of(bytewise_puzzle) == file);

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
  if (kv::fuzz::column_fields_fit(puzzle)) {
    MemoryInput reprinted(printed.bytes());
    kv::Puzzle built;
    KV_FUZZ_CHECK(kv::read_listing(reprinted, built) == kv::MakeOutcome::kRead);
    KV_FUZZ_CHECK(kv::fuzz::puzzle_file_of(built) == file);
  }
  return 0;
}
