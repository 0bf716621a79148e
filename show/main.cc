// kv_show: prints a puzzle file as a listing on standard output.
#include "main_support/file_refusal.h"
#include "platform/command_line.h"
#include "platform/exit_status.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "puzzle/name_messages.h"
#include "puzzle/puzzle_format.h"
#include "show/show.h"

int main(int argc, char** argv) {
  using namespace kv;
  platform::start();
  platform::StandardOutput& out = platform::standard_output();

  // 1. The puzzle file name: the first word of the command tail, or the default.
  std::array<FileName, 1> names;
  take_names(platform::command_tail(argc, argv), names);
  const FileName puzzle_name = name_or_default(names[0], kDefaultPuzzleName);

  // 2. Open it; a file that cannot be opened gets the missing-file message.
  platform::InputFile puzzle_file;
  if (!puzzle_file.open(puzzle_name)) exit_with_message(kNoFile, puzzle_name);

  // 3. Print the listing; only a file printed whole, and written whole, ends with status 0.
  const ShowOutcome outcome = show_puzzle(puzzle_file, out);
  if (outcome == ShowOutcome::kTooLarge) exit_with_message(kTooLarge, puzzle_name);
  puzzle_file.close();
  const bool written = out.flush();
  platform::exit_process(outcome == ShowOutcome::kComplete && written ? kExitSuccess
                                                                      : kExitFailure);
}
