/*
 * Turns the result of a read into at most one line of output, chosen by its outcome. Failures that
 * need only the file's name go to write_name_message; those with a pixel size or a line number are
 * composed through a TextWriter, and the line end follows only if that text was written.
 */
#include "convert/messages.h"

#include "convert/picture.h"
#include "convert/text_writer.h"
#include "puzzle/name_messages.h"

namespace kv::convert {
namespace {

// `Too large "NAME": 200 x 200 pixels, more than 40 x 44 cells; give a SIZE such as 40x40 to
// scale it.`, or past the pixel limit `Too large "NAME": more than 4096 x 4096 pixels.`
bool write_picture_too_large(Output& out, const ReadResult& result, const FileName& name) {
  TextWriter text(out);
  text << kTooLarge << '"' << name.view() << "\": ";
  const std::size_t columns = result.pixel_columns;
  const std::size_t rows = result.pixel_rows;
  // One side past the limit is enough, and then no SIZE is suggested.
  if (columns > kMaxPicturePixels || rows > kMaxPicturePixels) {
    text << "more than " << kMaxPicturePixels << " x " << kMaxPicturePixels << " pixels.";
  } else {
    const CellSize fitting = fitting_cells(columns, rows);
    text << columns << " x " << rows << " pixels, more than " << kMaxColumns << " x " << kMaxRows
         << " cells; give a SIZE such as " << std::size_t{fitting.columns} << 'x'
         << std::size_t{fitting.rows} << " to scale it.";
  }
  return text.written() && out.write(kLineEnd);
}

}  // namespace

bool write_read_failure(Output& out, const ReadResult& result, const FileName& name) {
  switch (result.outcome) {
    case ReadOutcome::kRead:
      return true;
    case ReadOutcome::kTooLarge:
      // Zero columns mean that no pixel size is known, as when a puzzle file holds too many grids.
      if (result.pixel_columns == 0) return write_name_message(out, kTooLarge, name);
      return write_picture_too_large(out, result, name);
    case ReadOutcome::kColours:
      return write_name_message(out, kColoursIn, name);
    case ReadOutcome::kCantRead:
      break;
  }
  if (result.line == 0) return write_name_message(out, kCantRead, name);
  TextWriter text(out);
  text << kCantRead << '"' << name.view() << "\", line " << result.line;
  if (result.column != 0) text << ", column " << result.column;
  text << '.';
  return text.written() && out.write(kLineEnd);
}

}  // namespace kv::convert
