// Fuzz target: any bytes as a puzzle file, through kv_show's core, compared byte for byte with a
// plain reference printer; and the listing back through kv_make's reader.
//
// What must hold for every input:
// - nothing is read or written outside the tables (the sanitizers watch that);
// - the listing and the outcome are the reference printer's, for the whole file and for files
//   cut short at points the input picks (every point of a short file), ended by the end of the
//   file or by a failed read; whether the file comes whole or in pieces, and whether the output
//   lends no room, room for less than a grid block, or room for whole grid blocks;
// - the listing of a file cut short is the front of the whole file's listing;
// - a write that fails part-way leaves exactly the front of the listing, and the printer stops;
// - every line ends in CR LF, and none is longer than a listing line can be;
// - the format's writer gives back exactly the clue bytes the reader took, and the listing read
//   back by kv_make's reader gives them again, as long as every column clue number fits its
//   two-byte field (is below 100).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/reference_listing.h"
#include "make/make.h"
#include "puzzle/listing.h"
#include "puzzle/puzzle_format.h"
#include "show/show.h"
#include "tests/support/memory_stream.h"

namespace {

using kv::ReadStatus;
using kv::ShowOutcome;
using kv::fuzz::ReferenceListing;
using kv::test_kit::kUnlimited;
using kv::test_kit::MemoryInput;
using kv::test_kit::MemoryOutput;

// Every cut of a file up to this size is tried; of a longer file, a few cuts the input picks
// around the ends of its clue lists, grid rows and grids and anywhere, so that every new input
// tries others. Likewise for the ways the file comes in and the output lends room.
constexpr std::size_t kEveryCutUpTo = 24;

// The real printer over `file` followed by `last`, read in pieces of `piece` bytes, into an output
// of `capacity` bytes that lends `room_limit` bytes; checked against the reference's listing.
void check_printer(std::string_view file, ReadStatus last, std::size_t piece,
                   std::size_t room_limit, const ReferenceListing& expected) {
  MemoryInput input(file, last, piece);
  MemoryOutput output(kUnlimited, room_limit);
  const ShowOutcome outcome = kv::show_puzzle(input, output);
  KV_FUZZ_CHECK(output.bytes() == expected.text);
  KV_FUZZ_CHECK(outcome == expected.outcome);
}

// Room for nothing, for up to a line or a grid block, or for everything, as `choice` picks.
std::size_t room_limit_of(std::size_t choice) {
  switch (choice % 4) {
    case 0:
      return 0;
    case 1:
      return choice / 4 % 100;
    case 2:
      return choice / 4 % 4000;
    default:
      return kUnlimited;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::size_t mix = std::hash<std::string_view>{}(file);
  const std::size_t piece = 1 + (mix >> 32) % 512;

  // The whole file, in one piece and in pieces, into outputs that lend no room or some; and
  // followed by a failed read instead of its end.
  const ReferenceListing whole = kv::fuzz::reference_listing(file, ReadStatus::kEnd);
  KV_FUZZ_CHECK(kv::fuzz::is_listing_text(whole.text));
  check_printer(file, ReadStatus::kEnd, kUnlimited, kUnlimited, whole);
  check_printer(file, ReadStatus::kEnd, mix % 5 == 0 ? 1 : piece, room_limit_of(mix), whole);
  check_printer(file, ReadStatus::kError, piece, room_limit_of(mix >> 8),
                kv::fuzz::reference_listing(file, ReadStatus::kError));

  // The file cut short: ended there, or by a read that fails there.
  std::vector<std::size_t> cuts;
  if (size <= kEveryCutUpTo) {
    for (std::size_t cut = 0; cut < size; ++cut) cuts.push_back(cut);
  } else {
    // Around the end of the clue lists, of a grid row or of a grid, and anywhere.
    const std::size_t row_bytes = kv::bytes_per_row(file[0] & 0xFF);
    const std::size_t grid = row_bytes * (file[1] & 0xFF);
    const std::size_t step = (mix >> 40) % 3 == 0 ? 0 : (mix >> 40) % 3 == 1 ? row_bytes : grid;
    cuts.push_back(whole.clues_end + (mix >> 44) % 3 - 1);
    cuts.push_back(whole.clues_end + step * (1 + (mix >> 46) % 3) + (mix >> 48) % 3 - 1);
    cuts.push_back((mix >> 20) % size);
    cuts.push_back((mix >> 50) % size);
  }
  for (std::size_t k = 0; k < cuts.size(); ++k) {
    const std::size_t cut = cuts[k];
    if (cut >= size) continue;
    const std::size_t choice = (mix >> (k % 48)) + cut;
    const ReadStatus last = choice % 2 == 0 ? ReadStatus::kEnd : ReadStatus::kError;
    const std::string_view front = file.substr(0, cut);
    const ReferenceListing expected = kv::fuzz::reference_listing(front, last);
    KV_FUZZ_CHECK(std::string_view(whole.text).starts_with(expected.text));
    check_printer(front, last, choice % 3 == 0 ? kUnlimited : 1 + choice / 2 % 300,
                  room_limit_of(choice / 8), expected);
  }

  // An output that fills up at a point the input picks keeps exactly the front of the listing.
  const std::size_t capacity = mix % (whole.text.size() + 1);
  MemoryInput pieces(file, ReadStatus::kEnd, piece);
  MemoryOutput full(capacity, room_limit_of(mix >> 16));
  const ShowOutcome cut_outcome = kv::show_puzzle(pieces, full);
  KV_FUZZ_CHECK(full.bytes() == std::string_view(whole.text).substr(0, capacity));
  KV_FUZZ_CHECK(cut_outcome ==
                (capacity < whole.text.size() ? ShowOutcome::kWriteFailed : whole.outcome));

  // The clue bytes through the format's reader and writer, and the listing built back.
  if (whole.clues_end == 0) return 0;
  MemoryInput clue_input(file);
  kv::Puzzle puzzle;
  KV_FUZZ_CHECK(kv::read_clues(clue_input, puzzle) == kv::ClueReadOutcome::kRead);
  const std::string_view clue_bytes = file.substr(0, whole.clues_end);
  KV_FUZZ_CHECK(clue_input.consumed() == clue_bytes.size());
  KV_FUZZ_CHECK(kv::fuzz::puzzle_file_of(puzzle) == clue_bytes);
  if (kv::fuzz::column_fields_fit(puzzle)) {
    MemoryInput printed(whole.text);
    kv::Puzzle built;
    KV_FUZZ_CHECK(kv::read_listing(printed, built) == kv::MakeOutcome::kRead);
    KV_FUZZ_CHECK(kv::fuzz::puzzle_file_of(built) == clue_bytes);
  }
  return 0;
}
