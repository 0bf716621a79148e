// kv_convert: a puzzle from a picture, and puzzles and pictures from one kind of file to another.
#include "convert/document.h"
#include "convert/formats.h"
#include "convert/messages.h"
#include "convert/readers.h"
#include "convert/writers.h"
#include "main_support/file_refusal.h"
#include "platform/command_line.h"
#include "platform/exit_status.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "puzzle/name_messages.h"

namespace {
// Its table of grids is too large for the stack.
kv::convert::Document g_document;
}  // namespace

int main(int argc, char** argv) {
  using namespace kv;
  using namespace kv::convert;
  platform::start();
  platform::StandardOutput& out = platform::standard_output();

  // 1. The names: FROM and TO, both needed; a SIZE of cells behind them, if any, must be one.
  std::array<FileName, 3> names;
  const CommandTail tail = platform::command_tail(argc, argv);
  take_names(tail, names);
  const FileName& from_name = names[0];
  const FileName& to_name = names[1];
  const std::optional<CellSize> size = parse_cell_size(names[2].view());
  if (to_name.empty() || (!names[2].empty() && !size)) {
    out.write_line(kUsage);
    platform::exit_process(kExitFailure);
  }

  // 2. One name for both files: FROM would be lost. Refused before anything is opened.
  if (from_name == to_name) exit_with_message(same_name_opening(tail), to_name);

  // 3. The kinds of the two files, by their names' endings, before anything is opened.
  const std::optional<FileKind> from_kind = kind_of(from_name);
  if (!from_kind || !is_readable(*from_kind)) exit_with_message(kUnknownKind, from_name);
  const std::optional<FileKind> to_kind = kind_of(to_name);
  if (!to_kind) exit_with_message(kUnknownKind, to_name);
  if (size && !is_picture(*from_kind)) {  // only a picture is scaled
    out.write_line(kUsage);
    platform::exit_process(kExitFailure);
  }

  // 4. Open FROM.
  platform::InputFile from_file;
  if (!from_file.open(from_name)) exit_with_message(kNoFile, from_name);

  // 5. Two names for one file (a link, another spelling of the path): refused like one name.
  if (platform::names_same_file(from_name, to_name)) exit_with_message(kSameFile, to_name);

  // 6. Read FROM whole before TO is touched.
  const ReadResult read = read_document(*from_kind, from_file, g_document, size);
  if (read.outcome != ReadOutcome::kRead) {
    write_read_failure(out, read, from_name);
    platform::exit_process(kExitFailure);
  }
  from_file.close();

  // 7. A picture, and the sheet of the answer, need a grid to draw.
  if (is_picture(*to_kind) && !g_document.has_picture()) exit_with_message(kNoPictureIn, from_name);
  if (*to_kind == FileKind::kAnswerSheet && !g_document.has_picture()) {
    exit_with_message(kNoAnswerIn, from_name);
  }

  // 8. Write TO beside the file of that name and put it in its place once it is whole; a failure
  //    leaves an existing TO as it was.
  platform::ReplacingFile to_file;
  if (!to_file.create(to_name) || !write_document(*to_kind, g_document, to_file) ||
      !to_file.replace()) {
    to_file.discard();
    exit_with_message(kCantWrite, to_name);
  }

  // 9. Done.
  platform::exit_process(out.flush() ? kExitSuccess : kExitFailure);
}
