// kv_make: builds a puzzle file from a listing.
#include "main_support/file_refusal.h"
#include "make/make.h"
#include "platform/command_line.h"
#include "platform/exit_status.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "puzzle/listing.h"
#include "puzzle/name_messages.h"
#include "puzzle/puzzle_format.h"

int main(int argc, char** argv) {
  using namespace kv;
  platform::start();

  // 1. The names: the listing, then the puzzle file, each with its default.
  std::array<FileName, 2> names;
  take_names(platform::command_tail(argc, argv), names);
  const FileName listing_name = name_or_default(names[0], kDefaultListingName);
  const FileName puzzle_name = name_or_default(names[1], kDefaultPuzzleName);

  // 2. One name for both files: the listing would be lost. Refused silently, nothing opened.
  if (listing_name == puzzle_name) platform::exit_process(kExitFailure);

  // 3. Open the listing. The missing-file message has no line end: scripts may match it so.
  platform::InputFile listing;
  if (!listing.open(listing_name)) exit_with_message(kNoFile, listing_name, MessageEnd::kNoLineEnd);

  // 4. Two names for one file (a link, another spelling of the path): refused like one name.
  if (platform::names_same_file(listing_name, puzzle_name)) platform::exit_process(kExitFailure);

  // 5. Read the whole listing before the puzzle file is touched, so a refusal leaves it as it was.
  Puzzle puzzle;
  switch (read_listing(listing, puzzle)) {
    case MakeOutcome::kRead:
      break;
    case MakeOutcome::kTooLarge:
      exit_with_message(kTooLarge, listing_name);
    case MakeOutcome::kReadError:
      exit_with_message(kCantRead, listing_name);
  }

  // 6. Close the listing.
  listing.close();

  // 7. Create the puzzle file; an existing file that cannot be opened stays as it was.
  platform::OutputFile puzzle_file;
  if (!puzzle_file.create(puzzle_name)) exit_with_message(kCantWrite, puzzle_name);

  // 8. Write the size and the clue lists, and close it; any failed write or close is reported.
  const bool written = write_clues(puzzle, puzzle_file);
  if (!puzzle_file.close() || !written) exit_with_message(kCantWrite, puzzle_name);

  // 9. Done.
  platform::exit_process(kExitSuccess);
}
